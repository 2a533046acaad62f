#pragma once

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// What one run of vellacor-cli gave.
struct cli_result {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string read_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The binary under test, as the build placed it.
inline std::string cli_path()
{
    return VELLACOR_CLI;
}

// In a forked child: becomes vellacor-cli with `args`.
[[noreturn]] inline void exec_cli(const std::vector<std::string> &args)
{
    std::vector<std::string> words{cli_path()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// A fresh scratch folder per test, in which vellacor-cli runs; removed afterwards.
class cli_test : public ::testing::Test
{
  protected:
    const std::filesystem::path &dir() const { return scratch_.path(); }
    std::filesystem::path at(const std::string &name) const { return scratch_.at(name); }
    std::vector<std::string> entries() const { return scratch_.entries(); }

    // Runs vellacor-cli with `args` in the scratch folder, `input` on standard
    // input and both output streams captured in files (so never a terminal).
    // `in_child` runs in the child just before it becomes vellacor-cli.
    cli_result run(const std::vector<std::string> &args, const std::string &input = "",
                   const std::function<void()> &in_child = {})
    {
        return finish(start(args, input, in_child));
    }

    // The first half of run: the child, running; its output streams grow in
    // the files ".stdout" and ".stderr" of the scratch folder.
    pid_t start(const std::vector<std::string> &args, const std::string &input = "",
                const std::function<void()> &in_child = {})
    {
        write_file(at(".stdin"), input);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::chdir(dir().c_str()) != 0 || !std::freopen(".stdin", "rb", stdin) ||
                !std::freopen(".stdout", "wb", stdout) || !std::freopen(".stderr", "wb", stderr))
                ::_exit(127);
            if (in_child)
                in_child();
            exec_cli(args);
        }
        return child;
    }

    // The second half: waits for the child and collects what it gave; the
    // status stays -1 when it did not exit by itself.
    cli_result finish(pid_t child, int *wait_status_out = nullptr)
    {
        cli_result result;
        int wait_status = 0;
        if (child > 0 && ::waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status))
            result.status = WEXITSTATUS(wait_status);
        if (wait_status_out)
            *wait_status_out = wait_status;
        result.out = read_file(at(".stdout"));
        result.err = read_file(at(".stderr"));
        for (const char *name : {".stdin", ".stdout", ".stderr"})
            std::filesystem::remove(at(name));
        return result;
    }

    // Saves "hills.hm", 64 x 64 samples of cf-builder's hills from `seed`,
    // beside the script "hills.ts" that made them.
    void save_hills(const char *seed)
    {
        write_file(at("hills.ts"), "use \"cf-builder\"\nset \"num-iterations\" = 40\napply\n");
        const cli_result made = run({"--quiet", "--seed", seed, "--size", "64", "--save", "hills.hm", "hills.ts"});
        ASSERT_EQ(made.status, 0) << made.err;
    }

  private:
    scratch_dir scratch_{"vellacor-cli-test."};
};
