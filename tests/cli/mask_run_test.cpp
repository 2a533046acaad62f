#include <cstring>
#include <string>

#include "cli_run.h"

namespace
{

// vellacor-cli keeps the terrain for undo and for taking a run back through
// its history: a masked run reads the heights before it from there, so it
// runs instead of being refused for want of a copy.
TEST_F(cli_test, MaskedRunChangesOnlyTheSamplesTheMaskLetsThrough)
{
    const cli_result result = run({"--quiet", "--seed", "5", "--size", "128", "--save", "after.hm"},
                                  "use \"cf-builder\"\nset \"num-iterations\" = 40\napply\n"
                                  "save \"before.hm\"\n"
                                  "use \"mask\"\nset \"source\" = \"height\"\nset \"low\" = 0.0\n"
                                  "set \"high\" = 101.5\n"
                                  "use \"rain-erode\"\nset \"num-iterations\" = 3\napply\n");
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string before = read_file(at("before.hm")), after = read_file(at("after.hm"));
    ASSERT_EQ(before.size(), after.size());
    int held_out = 0, changed = 0, changed_held_out = 0;
    for (std::size_t at = 8; at < before.size(); at += 4) {
        float h, now;
        std::memcpy(&h, before.data() + at, 4);
        std::memcpy(&now, after.data() + at, 4);
        const bool same = std::memcmp(before.data() + at, after.data() + at, 4) == 0;
        held_out += h > 101.5f;
        changed += !same;
        changed_held_out += h > 101.5f && !same;
    }
    EXPECT_GT(held_out, 0);
    EXPECT_GT(changed, 0);
    EXPECT_EQ(changed_held_out, 0);
}

} // namespace
