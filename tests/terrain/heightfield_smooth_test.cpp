/*
 * Checks smooth, which replaces each sample of a rectangle by the mean of the 3 x 3 block around
 * it, and smoothregion, which takes a region instead of a rectangle. smooth behaves as a walk in
 * place, column by column from the top, so a mean takes in samples already smoothed and the result
 * depends on the order. One hand-worked case shows this; most others run a plain version from the
 * reference namespace on a copy of the same terrain and want no differing sample. Bounds are
 * inclusive and wrap around the map.
 */
#include <gtest/gtest.h>
#include <limits>
#include <random>

#include "reference/random_terrain.h"
#include "reference/smooth.h"
#include "terrain/heightfield.h"

namespace
{

// Column-by-column smoothing into a copy, which the in-place pass must not equal.
terrainutil::heightfield smoothed_copy(const terrainutil::heightfield &source, int x1, int y1, int x2, int y2)
{
    terrainutil::heightfield out = source;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y) {
            // Summed in float, divided in double and rounded back, the same arithmetic as the
            // expected values below, so a difference from smooth comes from what is read and not
            // from rounding.
            float s = 0.0f;
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j)
                    s += source.heightat(float(x + i), float(y + j));
            out.sample(float(x), float(y)) = float(double(s) / 9.0);
        }
    return out;
}

TEST(HeightfieldSmooth, InPlaceReadsTheSmoothedSampleAbove)
{
    terrainutil::heightfield hf(8, 8, 0.0f);
    hf.sample(3, 3) = 90.0f;
    const terrainutil::heightfield copy = smoothed_copy(hf, 0, 0, 8, 8);
    hf.smooth(0, 0, 8, 8);
    EXPECT_NE(reference::first_difference(hf, copy), -1);

    terrainutil::heightfield once(8, 8, 0.0f);
    once.sample(3, 3) = 90.0f;
    // One column, rows 2 and 3, next to the 90 at (3, 3). Row 2 becomes 90 / 9 = 10; row 3 then
    // sums 10 + 90 and becomes 100 / 9, about 11.11.
    once.smooth(2, 2, 2, 3);
    const float first = float(double(90.0f) / 9.0);
    EXPECT_EQ(once.heightat(2, 2), first);
    // (2, 3) sees the 10 just written above it; a copy would give 90 / 9 again.
    EXPECT_EQ(once.heightat(2, 3), float(double(first + 90.0f) / 9.0));
}

TEST(HeightfieldSmooth, EmptyRectangleChangesNothingButSetsDirty)
{
    terrainutil::heightfield hf = reference::random_terrain(16, 16, 4);
    const auto before = reference::bits(hf);
    hf.dirty = false;
    hf.smooth(5, 5, 4, 9);
    EXPECT_TRUE(hf.dirty);
    hf.dirty = false;
    hf.smooth(5, 5, 9, 4);
    EXPECT_TRUE(hf.dirty);
    // A counter that starts at NaN never satisfies x <= x2, so there is no column to walk. dirty
    // is not looked at again after this call, only the heights.
    hf.smooth(std::numeric_limits<float>::quiet_NaN(), 0, 9, 9);
    EXPECT_EQ(reference::bits(hf), before);
}

TEST(HeightfieldSmooth, WholeMapMatchesPlainSmooth)
{
    // A share of 1e-5 makes about ten NaNs in 1048576 samples. They spread as the walk goes on, so
    // a larger share would leave fewer numbers to compare.
    terrainutil::heightfield fast = reference::random_terrain(1024, 1024, 7, 1e-5), plain = fast;
    fast.smooth(0, 0, 1024, 1024);
    reference::smooth(plain, 0, 0, 1024, 1024);
    EXPECT_EQ(reference::first_difference(fast, plain), -1);
}

TEST(HeightfieldSmooth, RandomRectanglesMatchPlainSmooth)
{
    std::mt19937 gen(8);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 400; ++n) {
        const std::uint32_t w = 1u << (gen() % 6), h = 1u << (gen() % 6);
        terrainutil::heightfield fast = reference::random_terrain(w, h, std::uint32_t(n), 0.02), plain = fast;
        // The corners aim at the step from float to sample index: 9.999999 lies just under a whole
        // number, and -0.5 truncates to 0 but floors to -1.
        auto corner = [&] {
            switch (gen() % 4) {
            case 0:
                return float(int(gen() % 80) - 40);
            case 1:
                return (unit(gen) - 0.5f) * 80.0f;
            case 2:
                return float(int(gen() % 10)) + 0.999999f;
            default:
                return -unit(gen);
            }
        };
        float x1 = corner(), y1 = corner();
        float x2 = x1 + unit(gen) * 40.0f, y2 = y1 + unit(gen) * 40.0f;
        fast.smooth(x1, y1, x2, y2);
        reference::smooth(plain, x1, y1, x2, y2);
        ASSERT_EQ(reference::first_difference(fast, plain), -1) << x1 << "," << y1 << " " << x2 << "," << y2;
    }
}

// Wide rectangles are walked a strip of columns at a time from a copy: the
// last strip narrower than the others, strips across the wrap of the rows,
// rows that read just fewer than or all of the map's, more columns or rows
// than the map has, maps too narrow for a strip, and long thin maps. No NaNs:
// the in-place walk carries one down every later column.
TEST(HeightfieldSmooth, StripsOfColumnsMatchPlainSmooth)
{
    // Smoothing rows y1 to y2 reads y1 - 1 to y2 + 1. In {32, 64, 25, 0, 58, 60} that is -1 to 61,
    // 63 of the map's 64 rows; in the case after it 1 to 64, all of them. Both take in 34 columns
    // of a map 32 wide, so two columns are smoothed twice.
    const struct {
        std::uint32_t width, height;
        float x1, y1, x2, y2;
    } cases[] = {
        {64, 4096, 0, 0, 64, 4096},
        {4096, 64, 0, 0, 4096, 64},
        {64, 4096, -5, 100, 70, 3000},
        {4096, 64, 4000, -3, 4150, 61},
        {32, 64, 25, 0, 58, 60},
        {32, 64, 3, 2, 36, 63},
        {32, 64, 3, -1, 36, 63},
        {32, 64, 3, 5, 36, 67},
        {32, 64, -40, -70, 40, 70},
        {128, 32, 0, 0, 300, 31},
        {16, 256, 0, 0, 16, 256},
        {256, 16, 0, 0, 256, 16},
        {1024, 1024, 1000, 1000, 1040, 1100},
        {1024, 1024, 0, 0, 1024, 1024},
        {64, 64, 0, 0, 63, 16},
        {64, 64, 0, 0, 63, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << ": " << c.x1 << "," << c.y1 << " " << c.x2
                                        << "," << c.y2);
        terrainutil::heightfield fast = reference::random_terrain(c.width, c.height, 21), plain = fast;
        fast.smooth(c.x1, c.y1, c.x2, c.y2);
        reference::smooth(plain, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(reference::first_difference(fast, plain), -1);
    }
}

TEST(HeightfieldSmooth, CoordinatesBeyondTheFloatStepEnd)
{
    terrainutil::heightfield fast = reference::random_terrain(16, 16, 3), plain = fast;
    // At 2^24 = 16777216 adding 1 to a float changes nothing, and -infinity + 1 is still
    // -infinity, so a float counter stepping by 1 would never reach the far bound in either call.
    // Both versions must end all the same and leave equal heights.
    fast.smooth(16777214.0f, 0.0f, 1e30f, 3.0f);
    reference::smooth(plain, 16777214.0f, 0.0f, 1e30f, 3.0f);
    EXPECT_EQ(reference::first_difference(fast, plain), -1);
    fast.smooth(0.0f, -std::numeric_limits<float>::infinity(), 2.0f, 0.0f);
    reference::smooth(plain, 0.0f, -std::numeric_limits<float>::infinity(), 2.0f, 0.0f);
    EXPECT_EQ(reference::first_difference(fast, plain), -1);
}

TEST(HeightfieldSmoothRegion, MatchesPlainRegionSmooth)
{
    std::mt19937 gen(12);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 200; ++n) {
        terrainutil::heightfield fast = reference::random_terrain(64, 32, std::uint32_t(n), 0.01), plain = fast;
        platform::region rg;
        reference::region plain_rg;
        // A walk of growing squares, like the ridge tools include.
        float px = (unit(gen) - 0.2f) * 80.0f, py = (unit(gen) - 0.2f) * 40.0f;
        if (n % 2)
            px = std::round(px), py = std::round(py);
        // Zero steps can come up too and leave both regions empty.
        const int steps = int(gen() % 60);
        for (int k = 0; k < steps; ++k) {
            // Half the side, from 0.5 up to 3.4 at a 59th square. The centre moves at most 1 along
            // each axis, so each square overlaps the one before and the region stays in one piece.
            const float h = (1.0f + 0.1f * float(k)) * 0.5f;
            const platform::rect r{px - h, py - h, px + h, py + h};
            rg.include(r);
            plain_rg.include(r);
            px += float(int(gen() % 3) - 1);
            py += float(int(gen() % 3) - 1);
        }
        fast.dirty = false;
        fast.smoothregion(rg);
        reference::smoothregion(plain, plain_rg);
        EXPECT_TRUE(fast.dirty);
        ASSERT_EQ(reference::first_difference(fast, plain), -1) << "walk " << n;
    }
}

TEST(HeightfieldSmoothRegion, EmptyRegionChangesNothingButSetsDirty)
{
    terrainutil::heightfield hf = reference::random_terrain(16, 16, 4);
    const auto before = reference::bits(hf);
    hf.dirty = false;
    hf.smoothregion(platform::region{});
    EXPECT_TRUE(hf.dirty);
    EXPECT_EQ(reference::bits(hf), before);
}

} // namespace
