/*
 * Tests the collagen builder, which lays random ridges across the map and then smooths it, and the
 * fault walk that draws a single ridge. Runs are compared with a reference given the same random
 * seed, so both the heights and the number of draws must agree. Drawing one more number after a
 * run shows where it left the random sequence. Other tests cover the progress posts, property
 * handling, and ridge counts and widths at which no ridge appears or the run is refused.
 */
#include <cstdlib>
#include <limits>

#include "reference/tool_reference.h"
#include "support/tool_fixture.h"
#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/fault_walk.h"

namespace
{

using terraintool::collagen_builder;

class CollagenBuilder : public tool_test
{
  protected:
    collagen_builder tool;
};

TEST_F(CollagenBuilder, StartsWithDefaultsAndRereadsEveryPropertyOnAnyWrite)
{
    std::int32_t n = 0;
    float width = 0.0f, height = 0.0f;
    // The values are read both from the property store and from the tool's fields, since the two
    // can drift apart, as the create call below shows.
    ASSERT_EQ(tool.get_int_property("num-iterations", &n), 0);
    ASSERT_EQ(tool.get_float_property("ridge-width", &width), 0);
    ASSERT_EQ(tool.get_float_property("ridge-height", &height), 0);
    EXPECT_EQ(n, 1000);
    EXPECT_EQ(width, 4.0f);
    EXPECT_EQ(height, 0.25f);
    EXPECT_EQ(tool.num_iterations, 1000);
    EXPECT_EQ(tool.ridge_width, 4.0f);
    EXPECT_EQ(tool.ridge_height, 0.25f);

    // Creating overwrites silently; the next write of any property copies it in.
    tool.create_float_property("ridge-width", 6.0f);
    EXPECT_EQ(tool.ridge_width, 4.0f);
    ASSERT_EQ(tool.set_float_property("ridge-height", 0.5f), 0);
    EXPECT_EQ(tool.num_iterations, 1000);
    EXPECT_EQ(tool.ridge_width, 6.0f);
    EXPECT_EQ(tool.ridge_height, 0.5f);
    EXPECT_STREQ(tool.Name(), "collagen/faulting builder tool");
}

TEST_F(CollagenBuilder, FixedSequenceGivesTheReferenceTerrainAndContinuesIt)
{
    roughen(hf, 1);
    terrainutil::heightfield expected = hf;
    tool.set_int_property("num-iterations", 25);
    tool.set_float_property("ridge-width", 2.5f);
    tool.set_float_property("ridge-height", 1.5f);

    // The same seed goes in before each run, so the tool and the reference draw the same ridges.
    srandom(11);
    tool.apply();
    // Drawn straight after the run: it matches the reference's next number only if both used
    // equally many, here 4 * 25 = 100.
    const long next = random();

    srandom(11);
    reference::collagen_build(expected, 25, 2.5f, 1.5f);
    EXPECT_TRUE(same_heights(hf, expected));
    EXPECT_EQ(next, random()) << "the run must draw four numbers per ridge and no more";
}

TEST_F(CollagenBuilder, PostsPercentWhenTheWholePercentIsEven)
{
    tool.set_int_property("num-iterations", 3);
    tool.apply();
    // i = 0, 1, 2 of 3: 0 and 66 are even, 33 is odd.
    const std::vector<posted> expected{percent(0.0f), title("Running collagen/faulting build tool"), percent(0.0f),
                                       percent(2.0f / 3.0f)};
    EXPECT_EQ(sink.posts, expected);
    EXPECT_EQ(tool.progress, 1.0f);
    EXPECT_EQ(tool.StatusPercent(), 1);
    // progress ends at 1.0, below the 100 the text waits for.
    EXPECT_STREQ(tool.StatusText(), "performing iterative landscape build");
}

TEST_F(CollagenBuilder, NoRidgesStillSmoothsTheWholeMapAndDrawsNothing)
{
    for (std::int32_t n : {0, -4}) {
        roughen(hf, 2);
        terrainutil::heightfield expected = hf;
        // The bounds cover the full 64 by 64 map, so only the smoothing may show.
        reference::smooth(expected, 0.0f, 0.0f, 64.0f, 64.0f);
        tool.set_int_property("num-iterations", n);
        srandom(5);
        tool.apply();
        const long next = random();
        srandom(5);
        // Equal to the first number after seeding, which proves the run consumed none.
        EXPECT_EQ(next, random());
        EXPECT_TRUE(same_heights(hf, expected));
        EXPECT_EQ(tool.progress, 1.0f);
    }
}

TEST_F(CollagenBuilder, ThinRidgesDrawNothingButStillDraw)
{
    roughen(hf, 3);
    terrainutil::heightfield expected = hf;
    reference::smooth(expected, 0.0f, 0.0f, 64.0f, 64.0f);
    tool.set_int_property("num-iterations", 6);
    // Too thin to touch any sample, so the outcome is the smoothed map alone.
    tool.set_float_property("ridge-width", 0.4f);
    srandom(9);
    tool.apply();
    const long next = random();
    EXPECT_TRUE(same_heights(hf, expected));
    srandom(9);
    // Six ridges at four numbers each make 24 draws, used up even though nothing was laid.
    for (int i = 0; i < 24; ++i)
        random();
    EXPECT_EQ(next, random());
}

TEST_F(CollagenBuilder, BrushTooWideToEndIsRefusedUnlessNoRidgeIsLaid)
{
    roughen(hf, 4);
    const terrainutil::heightfield before = hf;
    tool.set_int_property("num-iterations", 2);
    // The limit itself is refused as well, not just widths above it.
    for (float width : {8388608.0f, 1e30f, std::numeric_limits<float>::infinity()}) {
        tool.set_float_property("ridge-width", width);
        srandom(3);
        tool.apply();
        const long next = random();
        srandom(3);
        EXPECT_EQ(next, random()) << "a refused run draws nothing";
    }
    std::string refusals;
    // One line for each of the three widths tried.
    for (int i = 0; i < 3; ++i)
        refusals += "cf-builder: ridge-width must be below 8388608\n";
    EXPECT_EQ(printed(), refusals);
    EXPECT_TRUE(same_heights(hf, before));
    EXPECT_TRUE(sink.posts.empty());

    // The width is still infinite, but without ridges it is never used, so the run goes ahead and
    // posts its opening percent and title.
    tool.set_int_property("num-iterations", 0);
    tool.apply();
    EXPECT_EQ(sink.posts.size(), 2u);
}

// The walk itself: one stroke per column, never at the end point.
class FaultWalk : public tool_test
{
};

TEST_F(FaultWalk, StrokesOncePerColumnUpToButNotAtTheEnd)
{
    struct walk {
        float x1, y1, x2, y2;
        std::vector<platform::point> strokes;
    };
    // The third walk is steep: y rises 40 over 2 columns, so 20 per column, giving strokes at (2,
    // 0) and (3, 20) and none at x = 4. The last one is vertical, crosses no column and so lays
    // nothing.
    const walk walks[] = {
        {2.0f, 3.0f, 6.0f, 3.0f, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {6.0f, 3.0f, 2.0f, 3.0f, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {2.0f, 0.0f, 4.0f, 40.0f, {{2, 0}, {3, 20}}},
        {70.0f, 5.0f, 67.5f, 10.0f, {{70, 5}, {69, 3}, {68, 1}}},
        {5.0f, 5.0f, 5.0f, 60.0f, {}},
    };
    for (const walk &w : walks) {
        roughen(hf, 5);
        terrainutil::heightfield expected = hf;
        // The reference raises each listed point with the same two sizes the walk receives.
        for (const platform::point &p : w.strokes)
            reference::raise(expected, p.x, p.y, 2.0f, 3.0f);
        terraintool::fault_walk(hf, w.x1, w.y1, w.x2, w.y2, 2.0f, 3.0f);
        EXPECT_TRUE(same_heights(hf, expected)) << "walk from " << w.x1 << "," << w.y1 << " to " << w.x2 << "," << w.y2;
    }
}

} // namespace
