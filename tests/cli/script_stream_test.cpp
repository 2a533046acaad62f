/*
 * Checks how vellacor-cli takes in scripts: line by line from an open pipe, with a bound on the
 * length of a line, and with the script files checked before anything runs. piped_cli holds a live
 * child and both pipes, and is used in the order send, receive, close_input, wait. The other tests
 * go through run() with files or text prepared beforehand and compare the exact messages.
 */
#include <csignal>
#include <poll.h>
#include <string>

#include "cli_run.h"

namespace
{

// vellacor-cli with both ends of a conversation on pipes: the test writes a
// line and reads what it printed before it writes the next one.
class piped_cli
{
  public:
    // If a pipe or the fork fails, child_ stays below 1 and started() is false, so callers must
    // ask that first.
    explicit piped_cli(const std::vector<std::string> &args)
    {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            // The child keeps the duplicates alone. With in[1] left open it would itself hold a
            // writer to its own input and never see the end of it.
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            exec_cli(args);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    // A copy would close the same descriptors and reap the same child a second time.
    piped_cli(const piped_cli &) = delete;
    piped_cli &operator=(const piped_cli &) = delete;
    // Covers a test that stops early: a child that wait() has not seen exit is killed and reaped,
    // so it neither lingers nor blocks the suite.
    ~piped_cli()
    {
        close_input();
        if (from_ >= 0)
            ::close(from_);
        if (child_ > 0 && status_ < 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }

    bool started() const { return child_ > 0; }

    // A short write counts as failure, which is enough for the single lines sent here.
    bool send(const std::string &text) { return ::write(to_, text.data(), text.size()) == ssize_t(text.size()); }

    // Reads until `text` has come in whole, or the output ends, or nothing
    // comes for a long while (the guard against a hang); what came, in order.
    std::string receive(const std::string &text)
    {
        // Searches everything received since the start, not just new output, so a later call must
        // pass the earlier text as well, or text that has not yet appeared.
        while (received_.find(text) == std::string::npos) {
            pollfd ready{from_, POLLIN, 0};
            // Waits up to 30 seconds for each piece. A timeout or an error returns what has come
            // so far, and the caller's comparison then fails with that text.
            if (::poll(&ready, 1, 30000) <= 0)
                break;
            char buffer[4096];
            const ssize_t n = ::read(from_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received_.append(buffer, std::size_t(n));
        }
        return received_;
    }

    void close_input()
    {
        // The child sees end of input once this is closed. Storing -1 makes a second call, such as
        // the one from the destructor, do nothing.
        if (to_ >= 0)
            ::close(std::exchange(to_, -1));
    }

    // Blocks until the child ends, so the input has to be closed first if the child is still
    // waiting for lines. The result is -1 unless it exited normally.
    int wait()
    {
        int wait_status = 0;
        if (::waitpid(child_, &wait_status, 0) == child_ && WIFEXITED(wait_status))
            status_ = WEXITSTATUS(wait_status);
        return status_;
    }

  private:
    pid_t child_ = -1;
    int to_ = -1, from_ = -1;
    int status_ = -1;
    std::string received_;
};

TEST(ScriptFromAPipe, EachLinesOutputComesBeforeTheNextLineIsSent)
{
    piped_cli cli({"--quiet"});
    ASSERT_TRUE(cli.started());
    const std::string first = "Selected \"cf-builder\"\n";
    // Contains the first line too, because receive() returns the output from the beginning.
    const std::string second = first + "Object \"cf-builder\" was released.\n";
    ASSERT_TRUE(cli.send("use \"cf-builder\"\n"));
    EXPECT_EQ(cli.receive(first), first) << "the first line ran with the pipe still open";
    ASSERT_TRUE(cli.send("release\n"));
    EXPECT_EQ(cli.receive(second), second);
    cli.close_input();
    EXPECT_EQ(cli.wait(), 0);
}

TEST_F(cli_test, AnOverlongLineEndsTheRunNamingTheScriptAndLine)
{
    // The shift binds tighter than the "|", so this is 1048576 + 1 = 1048577 characters, one more
    // than a line may have.
    const std::string overlong(std::size_t(1) << 20 | 1, 'x');
    const std::string lines = "use \"cf-builder\"\n\nrelease\n";
    write_file(at("long.ts"), lines + overlong + "\nuse \"cf-builder\"\n");
    const cli_result from_file = run({"--quiet", "--save", "out.hm", "long.ts"});
    EXPECT_EQ(from_file.status, 2);
    EXPECT_EQ(from_file.out, "Selected \"cf-builder\"\nObject \"cf-builder\" was released.\n")
        << "the lines before it ran, none after";
    EXPECT_EQ(from_file.err, "vellacor-cli: long.ts:4: the line is longer than 1048576 bytes; nothing saved\n");
    EXPECT_FALSE(std::filesystem::exists(at("out.hm")));

    // A last line without a line feed is bounded the same way.
    const cli_result from_stdin = run({"--quiet"}, lines + overlong);
    EXPECT_EQ(from_stdin.status, 2);
    EXPECT_EQ(from_stdin.err, "vellacor-cli: standard input:4: the line is longer than 1048576 bytes; nothing saved\n");

    // A line of exactly the limit is a line like any other.
    write_file(at("limit.ts"), "use \"cf-builder\" " + std::string((std::size_t(1) << 20) - 17, ' ') + "\n");
    // The text before the padding is 17 characters long, so the line comes to exactly 1048576. Its
    // line feed is not counted.
    EXPECT_EQ(run({"--quiet", "limit.ts"}).status, 0);
}

TEST_F(cli_test, EndlessInputWithoutLineFeedsIsRefusedAtItsFirstLine)
{
    // /dev/zero neither ends nor holds a line feed, so a reader that first gathered the whole line
    // or file would never return.
    const cli_result result = run({"--quiet", "/dev/zero"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "vellacor-cli: /dev/zero:1: the line is longer than 1048576 bytes; nothing saved\n");
}

TEST_F(cli_test, EveryScriptIsCheckedBeforeTheFirstLineRuns)
{
    // The good script is named first on the command line, so it would have printed its line if the
    // files were checked one at a time.
    write_file(at("good.ts"), "use \"cf-builder\"\n");
    // A folder exists, unlike the missing file, yet cannot be read as a script, so a mere test for
    // existence would not catch it.
    std::filesystem::create_directory(at("folder"));
    for (const char *bad : {"missing.ts", "folder"}) {
        SCOPED_TRACE(bad);
        const cli_result result = run({"--quiet", "--save", "out.hm", "good.ts", bad});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "") << "no line ran";
        // rfind with position 0 can match at the start alone, which makes this a prefix test. The
        // system's reason after the colon is left open.
        EXPECT_EQ(result.err.rfind("vellacor-cli: cannot read " + std::string(bad) + ": ", 0), 0u) << result.err;
        EXPECT_FALSE(std::filesystem::exists(at("out.hm")));
    }
}

} // namespace
