#include <string>

#include "cli_run.h"

namespace
{

std::filesystem::path examples_dir()
{
    return std::filesystem::path(VELLACOR_SOURCE_DIR) / "examples";
}

// Every example runs through without a refused line and reshapes the terrain.
TEST_F(cli_test, ExamplesRenderWithEveryLineAccepted)
{
    ASSERT_EQ(run({"--save", "flat.hm"}).status, 0);
    for (const char *name : {"faulted-landscape", "mountain", "eroded-valley", "fractal-island"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path script = examples_dir() / (std::string(name) + ".ts");
        ASSERT_TRUE(std::filesystem::exists(script)) << script;
        const cli_result result = run({"--quiet", "--seed", "7", "--save", "out.hm", "--png", "out.png", script});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out.find("could not"), std::string::npos) << result.out;
        EXPECT_NE(read_file(at("out.hm")), read_file(at("flat.hm")));
        EXPECT_TRUE(std::filesystem::exists(at("out.png")));
    }
}

} // namespace
