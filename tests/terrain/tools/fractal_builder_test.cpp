/*
 * Tests the fractalizer, which roughens a rectangle of the terrain with random changes and then
 * smooths it with a margin of 3. Runs are compared with a reference implementation given the same
 * area and clock seed, the seed being pinned first because the tool takes a new one for each
 * accepted run. Other tests look at single heights to find where a change may reach, including
 * across the wrapping edges. Refused areas must leave the heights as they were and print one
 * message.
 */
#include <cmath>
#include <limits>

#include "platform/clock_seed.h"
#include "reference/tool_reference.h"
#include "support/tool_fixture.h"
#include "terrain/tools/fractal_builder.h"

namespace
{

using terraintool::fractalizer;

class Fractalizer : public tool_test
{
  protected:
    // Goes through the properties so that the tool's own rereading is used; the last write leaves
    // its fields equal to a.
    void set(const reference::fractal_area &a)
    {
        tool.set_float_property("start-x", a.start_x);
        tool.set_float_property("start-y", a.start_y);
        tool.set_float_property("end-x", a.end_x);
        tool.set_float_property("end-y", a.end_y);
        tool.set_float_property("maximum-change", a.maximum_change);
        tool.set_float_property("rate-of-change", a.rate_of_change);
    }

    fractalizer tool; // after the fixture has published the 64 x 64 field
};

TEST_F(Fractalizer, TakesTheAreaFromTheHeightfieldItFindsAtConstruction)
{
    const std::pair<const char *, float> defaults[] = {{"maximum-change", 50.0f}, {"rate-of-change", 0.2f},
                                                       {"start-x", 0.0f},         {"start-y", 0.0f},
                                                       {"end-x", 64.0f},          {"end-y", 64.0f}};
    for (const auto &[name, value] : defaults) {
        float read = 0.0f;
        ASSERT_EQ(tool.get_float_property(name, &read), 0) << name;
        EXPECT_EQ(read, value) << name;
    }
    EXPECT_EQ(tool.end_x, 64.0f);
    EXPECT_EQ(tool.end_y, 64.0f);
    EXPECT_STREQ(tool.Name(), "terrain fractalizer tool");

    // end-y is created, not set, so the field can show 40 after the next write only if that write
    // rereads the other properties too.
    tool.create_float_property("end-y", 40.0f);
    ASSERT_EQ(tool.set_float_property("rate-of-change", 0.5f), 0);
    EXPECT_EQ(tool.end_y, 40.0f);
    EXPECT_EQ(tool.rate_of_change, 0.5f);
}

TEST_F(Fractalizer, SeedsFromTheClockAndPostsNothing)
{
    roughen(hf, 40);
    terrainutil::heightfield expected = hf;
    platform::fix_clock_seed(500);
    // A different seed in the process-wide sequence: a tool that did not seed itself from the
    // clock would draw other numbers than the reference does from 500.
    srandom(1);
    tool.apply();
    reference::fractalize(expected, {0.0f, 0.0f, 64.0f, 64.0f, 50.0f, 0.2f}, 500);
    EXPECT_TRUE(same_heights(hf, expected));
    EXPECT_TRUE(sink.posts.empty());

    const terrainutil::heightfield first = hf;
    // Mixes fractional corners, a y range that runs backwards (40 to 10.25) and a negative
    // maximum-change, so the reference comparison covers these as well. The run starts from the
    // heights the first one left, in hf and expected alike.
    const reference::fractal_area area{5.5f, 40.0f, 30.0f, 10.25f, -3.0f, 1.1f};
    set(area);
    tool.apply();
    reference::fractalize(expected, area, 501);
    EXPECT_TRUE(same_heights(hf, expected));
    EXPECT_FALSE(same_heights(hf, first));
    EXPECT_TRUE(sink.posts.empty());
}

TEST_F(Fractalizer, AnEndBeforeTheStartStillSpreadsRightOfTheStart)
{
    roughen(hf, 41);
    const terrainutil::heightfield before = hf;
    // Width -12: the draws lie in 20 .. 31, and the smoothing runs backwards, so not at all.
    set({20.0f, 20.0f, 8.0f, 8.0f, 50.0f, 0.5f});
    tool.apply();
    // Without this flag a run that changed nothing would pass the loop below.
    bool changed = false;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const float now = hf.heightat(float(x), float(y)), was = before.heightat(float(x), float(y));
            if (now == was)
                continue;
            changed = true;
            // The lower bound is 19, one less than the lowest draw, since a change may touch the
            // neighbouring cell. Smoothing would go from 20 - 3 = 17 up to 8 + 3 = 11 and
            // therefore covers nothing.
            EXPECT_TRUE(x >= 19 && x <= 31 && y >= 19 && y <= 31) << x << "," << y;
        }
    EXPECT_TRUE(changed);
}

TEST_F(Fractalizer, SmoothsThreeBeyondTheAreaWrappingAtTheEdges)
{
    roughen(hf, 42);
    const terrainutil::heightfield before = hf;
    set({0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 0.0f});
    tool.apply();
    // The smoothed range is -3 to 13. On a side of 64, -3 is 61 and -4 is 60, so 61 and 13 change
    // while 60 and 14, one step further out, keep their heights.
    EXPECT_NE(hf.heightat(61.0f, 5.0f), before.heightat(61.0f, 5.0f));
    EXPECT_NE(hf.heightat(5.0f, 13.0f), before.heightat(5.0f, 13.0f));
    EXPECT_EQ(hf.heightat(60.0f, 5.0f), before.heightat(60.0f, 5.0f));
    EXPECT_EQ(hf.heightat(5.0f, 14.0f), before.heightat(5.0f, 14.0f));
}

TEST_F(Fractalizer, RefusesAreasWithoutWidthOrBeyondTheLimits)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct bad {
        reference::fractal_area area;
        const char *message;
    };
    // Truncation goes towards zero, so widths of 0.9 and -0.9 both count as 0. The margin matters
    // at the outer limit: 16777214 + 3 passes 16777216. In the last row both ends are below
    // 2097152, but a width of -100 still spreads to the right of the start, up to 2097100 + 99 =
    // 2097199.
    const bad cases[] = {
        {{10.0f, 10.0f, 10.0f, 40.0f, 50.0f, 0.2f}, "end-x - start-x must not truncate to 0"},
        {{10.0f, 10.0f, 40.0f, 10.9f, 50.0f, 0.2f}, "end-y - start-y must not truncate to 0"},
        {{10.0f, 10.0f, 9.1f, 40.0f, 50.0f, 0.2f}, "end-x - start-x must not truncate to 0"},
        {{std::nanf(""), 10.0f, 40.0f, 40.0f, 50.0f, 0.2f}, "start-x must be a finite number"},
        {{10.0f, 10.0f, 40.0f, -inf, 50.0f, 0.2f}, "end-y must be a finite number"},
        {{10.0f, 10.0f, 16777214.0f, 40.0f, 50.0f, 0.2f},
         "start-x - 3 to end-x + 3 must lie within -16777216 to 16777216"},
        {{-16777214.0f, 10.0f, 40.0f, 40.0f, 50.0f, 0.2f},
         "start-x - 3 to end-x + 3 must lie within -16777216 to 16777216"},
        {{10.0f, 10.0f, 40.0f, 3e6f, 50.0f, 0.2f},
         "the rectangles from start-y over end-y - start-y must lie within -2097152 to 2097152"},
        {{2097100.0f, 10.0f, 2097000.0f, 40.0f, 50.0f, 0.2f},
         "the rectangles from start-x over end-x - start-x must lie within -2097152 to 2097152"},
    };
    roughen(hf, 43);
    const terrainutil::heightfield before = hf;
    // The accepted run at the end is compared with seed 900, which fails if a refusal has advanced
    // the clock seed.
    platform::fix_clock_seed(900);
    for (const bad &b : cases) {
        set(b.area);
        const std::size_t from = printed().size();
        tool.apply();
        EXPECT_EQ(printed().substr(from), std::string("fractal-builder: ") + b.message + "\n");
    }
    EXPECT_TRUE(same_heights(hf, before));

    // No refused run took a seed.
    const reference::fractal_area legal{3.0f, 4.0f, 30.0f, 35.0f, 20.0f, 0.5f};
    set(legal);
    tool.apply();
    terrainutil::heightfield expected = before;
    reference::fractalize(expected, legal, 900);
    EXPECT_TRUE(same_heights(hf, expected));
}

} // namespace
