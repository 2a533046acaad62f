/*
 * Pins the run guards to the floats at which a loop counter stops growing, since a loop that went
 * on from there would never end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "terrain/tools/ridge_walk.h"
#include "terrain/tools/run_guards.h"

namespace
{

// The refusal limits sit exactly where a float loop step is first lost.
TEST(ToolLimits, StepsOfOneAndOfAHalfStallExactlyAtTheLimits)
{
    // Floats are 2 apart from 16777216 on, so adding 1 there rounds back.
    const float below_step = terraintool::step_limit - 1.0f;
    EXPECT_GT(below_step + 1.0f, below_step);
    EXPECT_EQ(terraintool::step_limit + 1.0f, terraintool::step_limit);
    EXPECT_TRUE(terraintool::steps_of_one_end(-below_step, below_step));
    EXPECT_FALSE(terraintool::steps_of_one_end(0.0f, terraintool::step_limit));
    EXPECT_TRUE(terraintool::steps_of_one_end(terraintool::step_limit, 0.0f)) << "a loop that never runs";

    const float below_brush = terraintool::brush_radius_limit - 0.5f;
    EXPECT_GT(below_brush + 0.5f, below_brush);
    EXPECT_EQ(terraintool::brush_radius_limit + 0.5f, terraintool::brush_radius_limit);
    EXPECT_TRUE(terraintool::brush_ends(below_brush));
    // Comparisons with NaN are false, so a loop bounded by it ends at once.
    EXPECT_TRUE(terraintool::brush_ends(std::nanf("")));
    EXPECT_FALSE(terraintool::brush_ends(terraintool::brush_radius_limit));
}

TEST(ToolLimits, TheLongestAcceptedWalkIsWhereItsStepStalls)
{
    float k = 0.0f;
    for (;;) {
        // Adds in double and rounds to float. From 2097152 on floats are 0.25 apart, so 0.1 is
        // less than half a gap and is lost.
        const auto next = static_cast<float>(static_cast<double>(k) + 0.1);
        if (next == k)
            break;
        k = next;
    }
    EXPECT_EQ(k, 2097152.0f);

    const terraintool::ridge_names names{"erosion-length", "erosion-percent", "start-x", "start-y", "end-x", "end-y"};
    EXPECT_EQ(terraintool::ridge_refusal({0.0f, 0.0f, 1.0f, 1.0f, k, 2.0f}, names, 1e30f), "");
    EXPECT_EQ(terraintool::ridge_refusal({0.0f, 0.0f, 1.0f, 1.0f, std::nextafter(k, 1e30f), 2.0f}, names, 1e30f),
              "erosion-length must be at most 2097152");
}

} // namespace
