/*
 * Runs vellacor-cli with standard error on a pseudo-terminal and checks the bytes it draws there:
 * the progress bar, the escape sequences that wipe it, and the messages that share its line.
 * run_on_terminal() forks the child, gathers its drawing until the terminal closes, and only then
 * collects the exit status and the file that took standard output. The tests search that raw
 * stream, control characters included.
 */
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "cli_run.h"

namespace
{

// What vellacor-cli draws on standard error when that is a terminal, with
// standard output going to a file.
struct terminal_run {
    // Stays -1 if no terminal could be opened, the fork failed, or the child was ended by a
    // signal.
    int status = -1;
    std::string terminal;
    std::string out;
};

// Gives the child /dev/null as input, a file as output and the slave side of a new terminal as
// standard error, while the parent reads the master side. The drawing thus stays apart from the
// printed lines.
terminal_run run_on_terminal(const std::filesystem::path &dir, const std::vector<std::string> &args)
{
    terminal_run result;
    int master = -1, slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return result;
    const std::string out_path = (dir / "terminal.out").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        // Opened before the change of folder, so a relative dir still leads to the file the parent
        // reads later.
        const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        // On failure _exit ends the forked copy without running the exit handlers or flushing the
        // buffers it inherited from the test program.
        if (out < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(slave, 2) < 0 ||
            ::chdir(dir.c_str()) != 0)
            ::_exit(127);
        exec_cli(args);
    }
    ::close(slave);
    // The parent has closed its own slave end by now. If it were still open, the read would not
    // end when the child exits. Reading before waitpid also keeps a child with much to draw from
    // blocking on a full terminal.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            result.terminal.append(buffer, std::size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break; // EIO once the child's side is closed
    }
    ::close(master);
    int wait_status = 0;
    if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
        result.status = WEXITSTATUS(wait_status);
    // Read after the child has ended, when its output is complete.
    result.out = read_file(out_path);
    return result;
}

TEST_F(cli_test, ProgressBarOnATerminalIsDrawnInPlaceAndClearedAtTheEnd)
{
    write_file(at("shade.ts"), "use \"cf-builder\"\n");
    const terminal_run result = run_on_terminal(dir(), {"--quiet", "--png", "shade.png", "shade.ts"});
    ASSERT_EQ(result.status, 0);
    // Carriage return to the first column, then the terminal sequence that erases to the end of
    // the line.
    const std::string wipe = "\r\033[K";
    EXPECT_NE(result.terminal.find(wipe + "Shading... ["), std::string::npos) << result.terminal;
    EXPECT_NE(result.terminal.find("Done. [########################] 100%"), std::string::npos) << result.terminal;
    ASSERT_GE(result.terminal.size(), wipe.size());
    EXPECT_EQ(result.terminal.substr(result.terminal.size() - wipe.size()), wipe) << "the last thing drawn wipes it";
    EXPECT_EQ(result.terminal.find('\n'), std::string::npos) << "the bar never starts a new line";
    EXPECT_EQ(result.out, "Selected \"cf-builder\"\n") << "standard output holds no drawing";
}

TEST_F(cli_test, TracesAndMessagesOnATerminalWipeTheBarFirst)
{
    // The folder "nowhere" does not exist, so the save fails, and it has to do so before the image
    // is shaded.
    const terminal_run result = run_on_terminal(dir(), {"--png", "shade.png", "--save", "nowhere/x.hm", "-"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.terminal.find("vellacor-cli: cannot write nowhere/x.hm"), std::string::npos);
    EXPECT_EQ(result.terminal.find("Shading..."), std::string::npos) << "the failed save stopped the run";

    write_file(at("two.ts"), "use \"cf-builder\"\nset \"num-iterations\" = 1\napply\nrelease\n");
    const terminal_run traced = run_on_terminal(dir(), {"two.ts"});
    EXPECT_EQ(traced.status, 0);
    const std::size_t title = traced.terminal.find("Running collagen/faulting build tool");
    const std::size_t release = traced.terminal.find("ts_exec: release(");
    ASSERT_NE(title, std::string::npos) << traced.terminal;
    ASSERT_NE(release, std::string::npos) << traced.terminal;
    // The wipe is four bytes, carriage return, escape, "[" and "K", so it must fill the four
    // places just before the trace.
    EXPECT_EQ(traced.terminal.substr(release - 4, 4), "\r\033[K") << "the trace goes on a wiped line";
}

} // namespace
