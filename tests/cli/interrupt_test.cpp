#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "cli_run.h"

namespace
{

using namespace std::chrono_literals;

// Kills the child if it is still there after `limit`: a guard against a hang,
// so that a fault fails the test instead of stalling the suite.
class hang_guard
{
  public:
    hang_guard(pid_t child, std::chrono::seconds limit)
        : thread_([this, child, limit] {
              std::unique_lock guard(mutex_);
              if (!done_changed_.wait_for(guard, limit, [this] { return done_; }))
                  ::kill(child, SIGKILL);
          })
    {
    }
    ~hang_guard()
    {
        {
            std::lock_guard guard(mutex_);
            done_ = true;
        }
        done_changed_.notify_all();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    std::thread thread_;
};

bool eventually(const std::function<bool()> &condition, std::chrono::seconds limit = 60s)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// A line of /proc/PID/status ("SigCgt", "State"), or empty.
std::string proc_status(pid_t pid, const std::string &key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + ":"))
            return line.substr(key.size() + 1);
    return {};
}

bool catches_sigint(pid_t pid)
{
    std::istringstream mask(proc_status(pid, "SigCgt"));
    unsigned long long bits = 0;
    mask >> std::hex >> bits;
    return (bits >> (SIGINT - 1)) & 1;
}

bool still_running(pid_t pid)
{
    const std::string state = proc_status(pid, "State");
    return !state.empty() && state.find('Z') == std::string::npos;
}

class cli_interrupt : public cli_test
{
  protected:
    // Starts vellacor-cli on `script` with every output asked for, and waits
    // until the run's "apply" has begun.
    pid_t start_run(const std::string &script)
    {
        write_file(at("run.ts"), script);
        const pid_t child = start({"--save", "out.hm", "--export", "out.r16", "--png", "out.png", "run.ts"});
        EXPECT_TRUE(eventually([&] { return read_file(at(".stderr")).find("ts_exec: apply(") != std::string::npos; }))
            << read_file(at(".stderr"));
        return child;
    }
};

TEST_F(cli_interrupt, SigintCancelsTheRunAndExitsWithNothingWritten)
{
    const pid_t child = start_run("use \"rain-erode\"\nset \"num-iterations\" = 2000000000\napply\nrelease\n");
    hang_guard guard(child, 60s);
    ::kill(child, SIGINT);
    int wait_status = 0;
    const cli_result result = finish(child, &wait_status);
    ASSERT_TRUE(WIFEXITED(wait_status)) << "ended by signal " << WTERMSIG(wait_status);
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.out, "Selected \"rain-erode\"\n") << "the lines after the run do not run";
    EXPECT_TRUE(result.err.ends_with("\nvellacor-cli: rain-erode cancelled; nothing saved\n")) << result.err;
    EXPECT_EQ(entries(), std::vector<std::string>{"run.ts"});
}

TEST_F(cli_interrupt, SecondSigintEndsTheProcessAtOnce)
{
    const pid_t child = start_run("use \"rain-erode\"\nset \"slough-width\" = 400.0\napply\n");
    hang_guard guard(child, 60s);
    ::kill(child, SIGINT);
    // A cancel ends the run within milliseconds, so the child is frozen as
    // soon as SIGINT is no longer caught (or its cancel is reported): the
    // second SIGINT then finds it before it could exit on its own.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    const auto cancel_reported = [&] { return read_file(at(".stderr")).find("cancelled") != std::string::npos; };
    while (catches_sigint(child) && still_running(child) && !cancel_reported() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // A process that has begun to exit never stops: it is held only once its
    // state says so.
    ::kill(child, SIGSTOP);
    while (still_running(child) && proc_status(child, "State").find('T') == std::string::npos)
        std::this_thread::yield();
    if (!still_running(child)) {
        finish(child, nullptr);
        GTEST_SKIP() << "the run ended at the first SIGINT before it could be held";
    }
    ASSERT_FALSE(catches_sigint(child)) << "the first SIGINT leaves the default in place";
    ::kill(child, SIGINT);
    ::kill(child, SIGCONT);
    int wait_status = 0;
    const cli_result result = finish(child, &wait_status);
    ASSERT_TRUE(WIFSIGNALED(wait_status)) << "exited with " << result.status << "\n" << result.err;
    EXPECT_EQ(WTERMSIG(wait_status), SIGINT);
    EXPECT_EQ(entries(), std::vector<std::string>{"run.ts"});
}

} // namespace
