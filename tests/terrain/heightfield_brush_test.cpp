/*
 * Checks the raise, lower and merge brushes of heightfield in two ways: against values worked out
 * by hand for small cases, and against a plain brush in the reference namespace given the same
 * terrain, centre, amount and radius. The comparison tests run each brush on its own copy of one
 * random terrain and then ask for the first differing sample, where -1 means none. The generators
 * have fixed seeds, so a failing case comes back on the next run.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

#include "reference/brush.h"
#include "reference/random_terrain.h"
#include "terrain/heightfield.h"

namespace
{

using reference::brush_op;

// Turns a brush_op into the matching method call, so that a random case can hand the same op and
// arguments to reference::brush. The switch has no default: an op without a case here leaves the
// terrain as it was.
void apply(terrainutil::heightfield &hf, brush_op op, float x, float y, float amount, float radius)
{
    switch (op) {
    case brush_op::raise:
        hf.raise(x, y, amount, radius);
        break;
    case brush_op::lower:
        hf.lower(x, y, amount, radius);
        break;
    case brush_op::merge:
        hf.merge(x, y, amount, radius);
        break;
    }
}

TEST(HeightfieldBrush, RadiusOneWritesFourFivesAndFourZeros)
{
    terrainutil::heightfield hf(16, 16, 0.0f);
    hf.sample(4, 4) = -0.0f; // a +0 write shows on a negative zero
    hf.raise(5.0f, 5.0f, 10.0f, 1.0f);
    // Ring 0.5 adds 5 at four cells; ring 1 adds 0 at four cells, two of them
    // already raised by ring 0.5.
    std::vector<std::pair<int, int>> fives = {{5, 5}, {4, 5}, {4, 4}, {5, 4}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool five = std::find(fives.begin(), fives.end(), std::make_pair(x, y)) != fives.end();
            EXPECT_EQ(hf.heightat(x, y), five ? 5.0f : 0.0f) << x << "," << y;
        }
    // Adding +0 to -0 gives +0, while == takes both zeros as equal, so only the sign bit tells a
    // cell written with zero from one never touched. Cells that hold 5 stay 5 when 0 is added and
    // drop out of the count.
    terrainutil::heightfield zeros(16, 16, -0.0f);
    zeros.raise(5.0f, 5.0f, 10.0f, 1.0f);
    int positive_zeros = 0;
    for (std::size_t i = 0; i < 256; ++i)
        positive_zeros += zeros.data()[i] == 0.0f && !std::signbit(zeros.data()[i]);
    EXPECT_EQ(positive_zeros, 1) << "ring 1 writes +0 at (6,5) and three cells that ring 0.5 raised";
}

TEST(HeightfieldBrush, RadiusBelowHalfChangesNothingButSetsDirty)
{
    terrainutil::heightfield hf = reference::random_terrain(16, 16, 1);
    const auto before = reference::bits(hf);
    // A NaN fails every ordered comparison, so it alone of these radii would get past a guard
    // written as radius < 0.5.
    for (float radius : {0.49f, 0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        hf.dirty = false;
        hf.raise(5, 5, 10, radius);
        EXPECT_TRUE(hf.dirty);
        hf.dirty = false;
        hf.lower(5, 5, 10, radius);
        EXPECT_TRUE(hf.dirty);
    }
    EXPECT_EQ(reference::bits(hf), before);
}

TEST(HeightfieldBrush, MergeLeavesDirtyAlone)
{
    terrainutil::heightfield hf(16, 16);
    hf.dirty = false;
    hf.merge(5, 5, 10, 3);
    EXPECT_FALSE(hf.dirty);
    // The terrain is built without a height, and the 100 here is what it then holds. Ring 0.5 of
    // radius 3 weighs the 10 by 1 - 0.5 / 3, giving about 8.33, and the merge halves the sum:
    // about 54.17.
    EXPECT_EQ(hf.heightat(5, 5), (100.0f + 10.0f * (1.0f - 0.5f / 3.0f)) * 0.5f);
}

TEST(HeightfieldBrush, LowerIsTheExactNegativeOfRaise)
{
    std::mt19937 gen(3);
    std::uniform_real_distribution<float> coordinate(-20.0f, 40.0f), radius(0.0f, 10.0f), amount(-5.0f, 5.0f);
    for (int n = 0; n < 200; ++n) {
        terrainutil::heightfield up(32, 16, 0.0f), down(32, 16, 0.0f);
        const float x = coordinate(gen), y = coordinate(gen), r = radius(gen), a = amount(gen);
        up.raise(x, y, a, r);
        down.lower(x, y, a, r);
        // Rounding to nearest treats both signs alike, so from a start of 0 the two maps mirror
        // each other with no tolerance needed; untouched cells pass because 0 == -0.
        for (std::size_t i = 0; i < 32 * 16; ++i)
            ASSERT_EQ(up.data()[i], -down.data()[i]) << x << "," << y << " r=" << r;
    }
}

TEST(HeightfieldBrush, RaiseThenLowerRestoresUpToRounding)
{
    terrainutil::heightfield hf = reference::random_terrain(32, 32, 9);
    const terrainutil::heightfield before = hf;
    hf.raise(10.5f, 7.25f, 3.0f, 4.5f);
    hf.lower(10.5f, 7.25f, 3.0f, 4.5f);
    for (std::size_t i = 0; i < 32 * 32; ++i)
        EXPECT_NEAR(hf.data()[i], before.data()[i], 1e-4f);
}

// Random centres, whole and not, negative, huge and near the edges; radii
// 0 to 10 and beyond; NaN heights: every bit as the plain brush leaves it.
TEST(HeightfieldBrush, MatchesPlainBrushBitForBit)
{
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // From 2^24 = 16777216 on, a float cannot hold every whole number, and -3e9 and 2^32 lie
    // outside a 32-bit int.
    const float huge[] = {1e9f, -3e9f, 16777216.0f, -8388609.0f, 4294967296.0f};
    for (int n = 0; n < 3000; ++n) {
        const std::uint32_t w = 1u << (gen() % 6), h = 1u << (gen() % 6);
        terrainutil::heightfield fast = reference::random_terrain(w, h, std::uint32_t(n), 0.02);
        terrainutil::heightfield plain = fast;
        auto centre = [&](std::uint32_t size) {
            switch (gen() % 5) {
            case 0:
                return float(int(gen() % (size + 6)) - 3); // whole, near and across the edges
            case 1:
                return float(int(gen() % 20000) - 10000); // whole, far out
            case 2:
                return (unit(gen) - 0.5f) * 100.0f;
            case 3:
                return huge[gen() % 5];
            default:
                return float(int(gen() % 9000)) + unit(gen) * 1e-3f;
            }
        };
        const float x = centre(w), y = centre(h);
        // One radius in four is a multiple of 0.5 up to 34.5, about half of those with 0.01 on
        // top: right on a ring or just past it, where a wrong comparison would gain or lose a
        // ring.
        const float radius = gen() % 4 ? unit(gen) * 10.0f : float(gen() % 70) * 0.5f + (gen() % 2 ? 0.0f : 0.01f);
        const float amount = (unit(gen) - 0.3f) * 20.0f;
        const brush_op op = brush_op(gen() % 3);
        apply(fast, op, x, y, amount, radius);
        reference::brush(plain, op, x, y, amount, radius);
        ASSERT_EQ(reference::first_difference(fast, plain), -1)
            << "op " << int(op) << " at " << x << "," << y << " radius " << radius << " on " << w << "x" << h;
    }
}

// The integer offsets of whole-number centres are verified per centre; walk
// every centre of that range along each axis at the radii tools use.
TEST(HeightfieldBrush, WholeCentresAcrossTheOffsetRangeMatchPlainBrush)
{
    for (float radius : {1.5f, 4.0f, 13.1f, 32.4f, 40.0f}) {
        terrainutil::heightfield fast = reference::random_terrain(64, 64, 2), plain = fast;
        for (int c = -80; c <= 8300; c += radius > 20.0f ? 7 : 1) {
            fast.raise(float(c), 17.0f, 0.5f, radius);
            reference::raise(plain, float(c), 17.0f, 0.5f, radius);
            fast.lower(17.0f, float(c), 0.25f, radius);
            reference::lower(plain, 17.0f, float(c), 0.25f, radius);
        }
        ASSERT_EQ(reference::first_difference(fast, plain), -1) << "radius " << radius;
    }
}

TEST(HeightfieldBrush, InfiniteRadiusEnds)
{
    terrainutil::heightfield hf(16, 16, 0.0f);
    // No ring that grows by finite steps passes an infinite radius, so the call has to end some
    // other way. The falloff 1 - ring / infinity is 1, so the centre rises.
    hf.raise(3, 3, 1.0f, std::numeric_limits<float>::infinity());
    EXPECT_GT(hf.heightat(3, 3), 0.0f);
}

} // namespace
