/*
 * Tests brush strokes, and the path helpers beneath them, on a wrapping map of 64 by 64 samples.
 * The stroke tests set brush properties, stroke a heightfield and compare it with heights known
 * beforehand or with a copy taken before the stroke. The path tests place dabs, thin a dragged
 * path and turn points into text and back, using inputs small enough to work out by hand. The last
 * test asks the brush for its refusal alone, which needs a path but no heightfield.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/stroke_path.h"

namespace
{

using platform::point;
using terrainutil::heightfield;

constexpr std::uint32_t side = 64;

// Hills and hollows, so that every mode has something to change.
heightfield bumpy()
{
    // Samples are stored row by row, x + side * y. The waves stay within 20 of 100 and the last
    // term adds 0 to 4, so neighbouring heights differ even where the waves are flat.
    heightfield hf(side, side, 0.0f);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x)
            hf.data()[x + side * y] =
                100.0f + 20.0f * float(std::sin(x * 0.4) * std::cos(y * 0.3)) + float((x * 7 + y * 13) % 5);
    return hf;
}

// Comparing bits rather than values counts a zero that changes sign as a change, and a NaN left
// alone as no change.
bool same_bits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Shortest distance from sample (x, y) to the segment a-b on the wrapping map.
double wrapped_distance(int x, int y, point a, point b)
{
    double best = 1e30;
    for (int ox = -2; ox <= 2; ++ox)
        for (int oy = -2; oy <= 2; ++oy) {
            // The path may run off the map, so the sample is tried at its copies up to two maps
            // away in each direction. Sample (6, 58) with ox = 1 and oy = -1 stands at (70, -6), a
            // corner of the path below.
            const double px = x + ox * double(side), py = y + oy * double(side);
            const double dx = double(b.x) - a.x, dy = double(b.y) - a.y, len2 = dx * dx + dy * dy;
            // A segment of no length would divide by zero; with t = 0 the distance is simply that
            // to a.
            double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            best = std::min(best, std::hypot(a.x + t * dx - px, a.y + t * dy - py));
        }
    return best;
}

struct mode_case {
    const char *mode;
};

class stroke_reach : public ::testing::TestWithParam<mode_case>
{
};

// Across the corner where all four edges meet.
TEST_P(stroke_reach, ChangesOnlySamplesWithinTheRadiusOfThePathAcrossTheWrap)
{
    terrainutil::brush b;
    ASSERT_EQ(b.set_string_property("mode", GetParam().mode), 0);
    ASSERT_EQ(b.set_float_property("radius", 7.5f), 0);
    ASSERT_EQ(b.set_float_property("strength", 0.8f), 0);
    // Leaves the map over its right edge and its top row, then comes back down to y = 10 while x
    // stays beyond 64.
    const std::vector<point> path{{58.25f, 3.5f}, {70.0f, -6.0f}, {75.0f, 10.0f}};
    ASSERT_EQ(b.refusal(path), "");
    heightfield hf = bumpy();
    const heightfield before = hf;
    b.stroke(hf, path, {});

    int changed = 0;
    for (int y = 0; y < int(side); ++y)
        for (int x = 0; x < int(side); ++x) {
            const float was = before.data()[x + side * y], now = hf.data()[x + side * y];
            if (same_bits(was, now))
                continue;
            ++changed;
            double d = 1e30;
            for (std::size_t i = 1; i < path.size(); ++i)
                d = std::min(d, wrapped_distance(x, y, path[i - 1], path[i]));
            // Strictly less: a sample exactly one radius from the path must keep its height.
            EXPECT_LT(d, 7.5) << "sample " << x << "," << y;
        }
    // Without a lower bound, a stroke that changed nothing would pass the loop above.
    EXPECT_GT(changed, 20);
}

INSTANTIATE_TEST_SUITE_P(Modes, stroke_reach,
                         ::testing::Values(mode_case{"raise"}, mode_case{"lower"}, mode_case{"smooth"},
                                           mode_case{"flatten"}, mode_case{"erode"}),
                         [](const auto &info) { return std::string(info.param.mode); });

TEST(stroke, FlattenPullsTowardsTheHeightUnderTheFirstPointAndRaiseFallsOff)
{
    terrainutil::brush b;
    b.set_string_property("mode", "flatten");
    b.set_float_property("strength", 1.0f);
    b.set_float_property("hardness", 1.0f);
    b.set_float_property("radius", 4.0f);
    heightfield hf = bumpy();
    // Read before the stroke, which overwrites the heights around this point.
    const float target = hf.heightat(20.0f, 20.0f);
    b.stroke(hf, {{20.0f, 20.0f}, {30.0f, 20.0f}}, {});
    // At full strength and hardness the samples on the line must reach the target exactly, not
    // just approach it.
    for (int x = 20; x <= 30; ++x)
        EXPECT_EQ(hf.heightat(float(x), 20.0f), target) << x;

    b.set_string_property("mode", "raise");
    // Strength 1 and radius 4 carry over from above. The centre therefore rises by a full 1, the
    // rise shrinks with distance, and x = 14, exactly 4 away, stays at 100.
    b.set_float_property("hardness", 0.0f);
    heightfield flat(side, side, 100.0f);
    b.stroke(flat, {{10.0f, 10.0f}}, {});
    EXPECT_EQ(flat.heightat(10.0f, 10.0f), 101.0f);
    EXPECT_GT(flat.heightat(11.0f, 10.0f), flat.heightat(12.0f, 10.0f));
    EXPECT_GT(flat.heightat(13.0f, 10.0f), 100.0f);
    EXPECT_EQ(flat.heightat(14.0f, 10.0f), 100.0f);
}

TEST(stroke, DabsComeOneStepApartAlongThePathAcrossItsCorners)
{
    // The path is 3 + 4 = 7 long, so dabs fall at 0, 2, 4 and 6 along it. The one at 4 lies 1 past
    // the corner, at (3, 1); the end at 7 gets none, since the next step would be 8.
    const std::vector<point> centres = terrainutil::dab_centres({{0, 0}, {3, 0}, {3, 4}}, 2.0);
    const std::vector<point> expected{{0, 0}, {2, 0}, {3, 1}, {3, 3}};
    EXPECT_EQ(centres, expected);
    EXPECT_EQ(terrainutil::dab_count({{0, 0}, {3, 0}, {3, 4}}, 2.0), 4.0);
    EXPECT_EQ(terrainutil::dab_centres({{5, 6}}, 2.0), (std::vector<point>{{5, 6}}));
}

TEST(stroke, ThinningKeepsCornersAndDropsPointsOnTheLine)
{
    // The second point is only 0.01 off the line, within the tolerance of 0.1, and goes; (3, 0) is
    // a real corner and stays, as do both ends.
    const std::vector<point> dragged{{0, 0}, {1, 0.01f}, {2, 0}, {3, 0}, {3, 1}, {3, 2}};
    EXPECT_EQ(terrainutil::thinned_path(dragged, 0.1), (std::vector<point>{{0, 0}, {3, 0}, {3, 2}}));
}

TEST(stroke, PointsReadBackExactlyFromTheirText)
{
    // Compared with plain equality, so the text must carry enough digits to restore each float,
    // tiny and negative ones included.
    const std::vector<point> points{{0.1f, 1023.75f}, {-3.0f, 1e-7f}, {512.33333f, 7.0f}};
    std::string error;
    const auto read = terrainutil::parse_stroke_points(terrainutil::stroke_points_text(points), error);
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(*read, points);

    for (const char *bad : {"", "  ", "1,2 3", "1;2", "x,1", "1,2,3", "1,"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(terrainutil::parse_stroke_points(bad, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(stroke, HostileBrushPropertiesAreRefusedBeforeAnyDab)
{
    struct bad {
        const char *property;
        float value;
    };
    const bad cases[] = {{"radius", 0.0f},       {"radius", -1.0f},   {"radius", NAN},   {"radius", 1e30f},
                         {"strength", INFINITY}, {"strength", NAN},   {"spacing", 0.0f}, {"spacing", -0.25f},
                         {"spacing", NAN},       {"spacing", 1e-30f}, {"hardness", NAN}, {"hardness", -INFINITY}};
    for (const bad &c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + std::to_string(c.value));
        // A fresh brush for each row leaves one bad property at a time, so no earlier value can
        // cause the refusal.
        terrainutil::brush b;
        b.set_float_property(c.property, c.value);
        EXPECT_NE(b.refusal({{0, 0}, {900, 900}}), "");
    }
    terrainutil::brush b;
    b.set_string_property("mode", "squash");
    EXPECT_EQ(b.refusal({{0, 0}}), "mode must be one of \"raise\", \"lower\", \"smooth\", \"flatten\", \"erode\"");
    // The mode has to be valid again, or the refusals below would come from it and not from the
    // points.
    b.set_string_property("mode", "raise");
    EXPECT_NE(b.refusal({{NAN, 0}}), "");
    EXPECT_NE(b.refusal({{0, 1e20f}}), "");
    // Points far off the map are fine as long as they are finite and not too large, because
    // strokes wrap.
    EXPECT_EQ(b.refusal({{-5000, 0}, {5000, 9000}}), "");
}

} // namespace
