#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "cli_run.h"

namespace
{

const std::filesystem::path examples_dir = std::filesystem::path(VELLACOR_SOURCE_DIR) / "examples";

// Runs examples/batch/render-seeds with `args`, on the vellacor-cli under
// test; its exit status, or -1.
int render_seeds(const std::vector<std::string> &args)
{
    std::vector<std::string> words{(examples_dir / "batch" / "render-seeds").string()};
    words.insert(words.end(), args.begin(), args.end());
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        ::setenv("VELLACOR_CLI", cli_path().c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Seeds rendered side by side with GNU parallel give each the picture that a
// run of its own gives, and different seeds different pictures.
TEST_F(cli_test, BatchExampleRendersEachSeedAsARunOfItsOwn)
{
    // A short run of a seeded tool: the batch is tried, not the tool.
    const std::string script = at("faults.ts").string();
    write_file(script, "use \"cf-builder\"\nset \"num-iterations\" = 30\napply\n");
    const std::filesystem::path out = at("pictures with spaces");
    ASSERT_EQ(render_seeds({script, "3", "6", out.string()}), 0);
    const auto picture = [&](int seed) { return out / ("faults-" + std::to_string(seed) + ".png"); };
    for (const int seed : {3, 4, 5, 6})
        EXPECT_TRUE(std::filesystem::exists(picture(seed))) << picture(seed);
    for (const int seed : {3, 6}) {
        SCOPED_TRACE(seed);
        ASSERT_EQ(run({"--quiet", "--seed", std::to_string(seed), "--png", "alone.png", script}).status, 0);
        EXPECT_EQ(read_file(picture(seed)), read_file(at("alone.png")));
    }
    EXPECT_NE(read_file(picture(3)), read_file(picture(4)));
}

TEST_F(cli_test, BatchExampleFailsWhenARunFails)
{
    EXPECT_EQ(render_seeds({at("missing.ts").string(), "1", "2", dir().string()}), 2);
    EXPECT_EQ(render_seeds({"too", "few"}), 2);
}

// Seeds that no run takes, or out of order (which renders nothing), are a
// usage error before anything is made.
TEST_F(cli_test, BatchExampleRefusesSeedsThatNoRunTakes)
{
    const std::string script = at("faults.ts").string();
    write_file(script, "use \"cf-builder\"\n");
    for (const auto &[first, last] : std::vector<std::pair<std::string, std::string>>{
             {"4", "1"}, {"-1", "2"}, {"1", "4294967296"}, {"x", "2"}, {"1", ""}}) {
        SCOPED_TRACE(first + " to " + last);
        EXPECT_EQ(render_seeds({script, first, last, at("out").string()}), 2);
        EXPECT_FALSE(std::filesystem::exists(at("out")));
    }
    EXPECT_EQ(render_seeds({script, "4294967295", "4294967295", at("out").string()}), 0);
    EXPECT_TRUE(std::filesystem::exists(at("out/faults-4294967295.png")));
}

} // namespace
