#include <chrono>
#include <csignal>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "cli/cli_run.h"

namespace
{

using namespace std::chrono_literals;

mode_t type_of(const std::filesystem::path &p)
{
    struct stat st = {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & S_IFMT;
}

// Waits up to `limit` for the child to end, leaving it to be collected;
// kills it if it is still there then. False when it had to be killed.
bool ends_within(pid_t child, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        siginfo_t info = {};
        if (::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(child, SIGKILL);
    return false;
}

// What a file-size limit of `bytes` and the default handling of SIGXFSZ (which
// the test process may ignore) give vellacor-cli.
std::function<void()> file_size_limit(rlim_t bytes)
{
    return [bytes] {
        const rlimit limit{bytes, bytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(126);
        std::signal(SIGXFSZ, SIG_DFL);
    };
}

struct output_option {
    const char *option;
    // What a failure message begins with, before the path.
    const char *failure;
};

const output_option outputs[] = {
    {"--save", "cannot write "},
    {"--export", "cannot export "},
    {"--png", "cannot write "},
};

using CliFiles = cli_test;

// As with `ulimit -f`: each output is refused like a full disk, its old file stays
// and no temporary is left.
TEST_F(CliFiles, FileSizeLimitIsReportedLikeAFullDisk)
{
    for (const output_option &o : outputs) {
        SCOPED_TRACE(o.option);
        write_file(at("out.png"), "old");
        const cli_result result = run({"--quiet", o.option, "out.png"}, "", file_size_limit(2000));
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, std::string("vellacor-cli: ") + o.failure + "out.png: File too large\n");
        EXPECT_EQ(read_file(at("out.png")), "old");
        EXPECT_EQ(entries(), std::vector<std::string>{"out.png"});
    }
}

// A FIFO and, where the superuser may make one, a null device: never replaced.
TEST_F(CliFiles, SpecialFilesAreNeverReplaced)
{
    ASSERT_EQ(::mkfifo(at("fifo.png").c_str(), 0644), 0);
    std::vector<std::string> specials{"fifo.png"};
    if (::mknod(at("null.png").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0)
        specials.push_back("null.png");
    for (const std::string &special : specials) {
        const mode_t type = type_of(at(special));
        for (const output_option &o : outputs) {
            SCOPED_TRACE(special + " " + o.option);
            const cli_result result = run({"--quiet", o.option, special});
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.err, std::string("vellacor-cli: ") + o.failure + special + ": not a regular file\n");
            EXPECT_EQ(type_of(at(special)), type);
        }
    }
    std::sort(specials.begin(), specials.end());
    EXPECT_EQ(entries(), specials);
}

// Refused at once, without waiting for a writer that may never come.
TEST_F(CliFiles, OpenAndImportRefuseWhatIsNotARegularFile)
{
    ASSERT_EQ(::mkfifo(at("pipe.hm").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(at("pipe.png").c_str(), 0644), 0);
    const std::vector<std::string> cases[] = {
        {"--open", "pipe.hm", "vellacor-cli: cannot open pipe.hm: not a regular file\n"},
        {"--import", "pipe.png", "vellacor-cli: cannot import pipe.png: not a regular file\n"},
        {"--open", "/dev/zero", "vellacor-cli: cannot open /dev/zero: not a regular file\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0] + " " + c[1]);
        const pid_t child = start({c[0], c[1]});
        EXPECT_TRUE(ends_within(child, 20s)) << "blocked";
        const cli_result result = finish(child);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c[2]);
    }
}

// With "-" standard output holds the file alone, the same bytes as in a
// file, and what the engine printed goes to standard error.
TEST_F(CliFiles, DashWritesTheFileToStandardOutput)
{
    const std::string script = "help use\n";
    for (const char *option : {"--png", "--export"}) {
        SCOPED_TRACE(option);
        const cli_result to_file = run({"--quiet", option, "file.png"}, script);
        ASSERT_EQ(to_file.status, 0) << to_file.err;
        const cli_result piped = run({"--quiet", option, "-"}, script);
        EXPECT_EQ(piped.status, 0);
        EXPECT_EQ(piped.out, read_file(at("file.png")));
        EXPECT_EQ(piped.err.find(to_file.out), 0u) << piped.err;
        EXPECT_NE(to_file.out.find("usage: use"), std::string::npos);
        std::filesystem::remove(at("file.png"));
    }
    const cli_result exported = run({"--export", "-"});
    EXPECT_EQ(exported.err, "vellacor-cli: exported standard output: lowest 100, highest 100\n");

    const cli_result both = run({"--export", "-", "--png", "-"});
    EXPECT_EQ(both.status, 2);
    EXPECT_TRUE(both.err.starts_with("vellacor-cli: --export and --png cannot both write to standard output\n"))
        << both.err;
    EXPECT_EQ(both.out, "");
}

// Ctrl+C while a file is written lets it finish whole; nothing after it is
// written and no temporary is left.
TEST_F(CliFiles, InterruptDuringASaveFinishesThatSave)
{
    std::string big = std::string("\0\x10\0\0\0\x10\0\0", 8) + std::string(std::size_t(4) * 4096 * 4096, '\x42');
    write_file(at("big.hm"), big);
    const std::regex interrupted("(^|\n)vellacor-cli: interrupted after writing (out\\.hm|out\\.r16|out\\.png); "
                                 "nothing more written\n$");
    bool landed = false;
    for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
        const pid_t child =
            start({"--quiet", "--open", "big.hm", "--save", "out.hm", "--export", "out.r16", "--png", "out.png"});
        // The save's temporary appears when the save begins.
        bool seen = false;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            for (const std::string &name : entries())
                seen = seen || name.starts_with("out.hm.tmp.");
            siginfo_t info = {};
            if (!seen && ::waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child)
                break;
        }
        if (seen)
            ::kill(child, SIGINT);
        const cli_result result = finish(child);
        landed = seen && result.status == 130;
        if (!landed)
            continue;
        EXPECT_TRUE(std::regex_search(result.err, interrupted)) << result.err;
        EXPECT_EQ(read_file(at("out.hm")), big);
        for (const std::string &name : entries())
            EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
        if (result.err.find("writing out.hm;") != std::string::npos) {
            EXPECT_FALSE(std::filesystem::exists(at("out.r16")));
            EXPECT_FALSE(std::filesystem::exists(at("out.png")));
        }
    }
    if (!landed)
        GTEST_SKIP() << "no interrupt reached the process while it saved";
}

// A file-size limit must not end the editor either: it ignores SIGXFSZ from
// the start, so a write past the limit fails with EFBIG and is reported.
TEST(EditorSignals, FileSizeLimitSignalIsIgnored)
{
#ifndef VELLACOR_EDITOR
    GTEST_SKIP() << "the editor is not built";
#else
    scratch_dir home("vellacor-editor-home.");
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", home.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
        if (!std::freopen("/dev/null", "wb", stdout) || !std::freopen("/dev/null", "wb", stderr))
            ::_exit(127);
        ::execl(VELLACOR_EDITOR, VELLACOR_EDITOR, static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    auto ignores_sigxfsz = [child] {
        std::ifstream in("/proc/" + std::to_string(child) + "/status");
        for (std::string line; std::getline(in, line);)
            if (line.starts_with("SigIgn:"))
                return (std::stoull(line.substr(7), nullptr, 16) >> (SIGXFSZ - 1) & 1) != 0;
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    bool ignored = false;
    while (!(ignored = ignores_sigxfsz()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(ignored);
#endif
}

} // namespace
