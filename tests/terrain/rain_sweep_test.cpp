/*
 * Holds the rain erosion sweep to a plain reference sweep: both start from copies of one terrain,
 * run with the same settings, and must end with no differing sample, which first_difference
 * reports as -1. Other tests check what needs no reference: settings that move nothing, the sum of
 * the heights, and stopping part way. The seeds are fixed, so a failure repeats.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <random>

#include "reference/rain_sweep.h"
#include "reference/random_terrain.h"
#include "terrain/rain_sweep.h"

namespace
{

TEST(RainSweep, MatchesPlainSweepOnRandomTerrains)
{
    std::mt19937 gen(21);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int n = 0; n < 120; ++n) {
        // Sides from 1 to 64, so maps narrower than the brush come up too.
        const std::uint32_t w = 1u << (gen() % 7), h = 1u << (gen() % 7);
        terrainutil::heightfield fast = reference::random_terrain(w, h, std::uint32_t(n), n % 3 ? 0.0 : 0.01);
        terrainutil::heightfield plain = fast;
        // Every fifth slough is 0.01 and every fourth width a multiple of 0.5 from 0 to 3.5; the
        // rest are random, up to 2 and 10.
        const float slough = n % 5 ? unit(gen) * 2.0f : 0.01f;
        const float width = n % 4 ? unit(gen) * 10.0f : float(gen() % 8) * 0.5f;
        terrainutil::rain_erosion_sweep(fast, slough, width);
        reference::rain_erosion_sweep(plain, slough, width);
        ASSERT_EQ(reference::first_difference(fast, plain), -1)
            << w << "x" << h << " slough " << slough << " width " << width;
    }
}

// Whole heights and fall-offs of exact binary fractions keep every height on a
// coarse grid, so the neighbour search meets ties all the time.
TEST(RainSweep, TiesGoToTheEarlierNeighbourAsInThePlainSweep)
{
    for (float width : {1.0f, 2.0f, 4.0f}) {
        terrainutil::heightfield fast = reference::random_terrain(64, 64, 9);
        for (std::size_t i = 0; i < 64 * 64; ++i)
            fast.data()[i] = std::floor(fast.data()[i] / 25.0f);
        terrainutil::heightfield plain = fast;
        // The second sweep starts from the first one's result, so an already eroded map is
        // compared too.
        for (int i = 0; i < 2; ++i) {
            terrainutil::rain_erosion_sweep(fast, 1.0f, width);
            reference::rain_erosion_sweep(plain, 1.0f, width);
        }
        ASSERT_EQ(reference::first_difference(fast, plain), -1) << "width " << width;
    }
}

TEST(RainSweep, RepeatedDefaultSweepsMatchPlainSweeps)
{
    terrainutil::heightfield fast = reference::random_terrain(256, 128, 5), plain = fast;
    for (int i = 0; i < 3; ++i) {
        terrainutil::rain_erosion_sweep(fast, 0.1f, 1.5f);
        reference::rain_erosion_sweep(plain, 0.1f, 1.5f);
    }
    EXPECT_EQ(reference::first_difference(fast, plain), -1);
}

TEST(RainSweep, NoSloughOrNarrowBrushLeavesHeightsButSetsDirty)
{
    // Each pair switches off one thing: no slough with a usual width, then a usual slough with a
    // width just under a half.
    for (auto [slough, width] : {std::pair{0.0f, 1.5f}, std::pair{0.1f, 0.49f}}) {
        terrainutil::heightfield hf = reference::random_terrain(32, 32, 6);
        const terrainutil::heightfield before = hf;
        hf.dirty = false;
        terrainutil::rain_erosion_sweep(hf, slough, width);
        EXPECT_TRUE(hf.dirty);
        for (std::size_t i = 0; i < 32 * 32; ++i)
            ASSERT_EQ(hf.data()[i], before.data()[i]);
    }
}

// What a visit lowers it raises again round the lowest neighbour.
TEST(RainSweep, ConservesMaterialOnALargeMap)
{
    terrainutil::heightfield hf = reference::random_terrain(64, 64, 8);
    // Summed in double, so the tolerance is left for the rounding of the float heights during the
    // sweep.
    double before = 0.0, after = 0.0;
    for (std::size_t i = 0; i < 64 * 64; ++i)
        before += hf.data()[i];
    terrainutil::rain_erosion_sweep(hf, 0.5f, 2.0f);
    for (std::size_t i = 0; i < 64 * 64; ++i)
        after += hf.data()[i];
    EXPECT_NEAR(after, before, 1e-2);
}

// A sweep asked to stop ends before the next column: columns beyond the reach
// of the columns it did are untouched, and a stop that never answers true
// changes nothing. Covers the planned, the general and the float paths.
TEST(RainSweep, StopsBeforeTheNextColumnOnEveryPath)
{
    constexpr std::uint32_t w = 256, h = 16;
    constexpr int done_columns = 10;
    for (float width : {1.5f, 6.0f, 40.0f}) {
        SCOPED_TRACE(width);
        const terrainutil::heightfield before = reference::random_terrain(w, h, 5);

        terrainutil::heightfield never = before, unasked = before;
        terrainutil::rain_erosion_sweep(never, 0.5f, width, [] { return false; });
        terrainutil::rain_erosion_sweep(unasked, 0.5f, width);
        EXPECT_EQ(reference::first_difference(never, unasked), -1);

        terrainutil::heightfield at_once = before;
        terrainutil::rain_erosion_sweep(at_once, 0.5f, width, [] { return true; });
        EXPECT_EQ(reference::first_difference(at_once, before), -1);

        terrainutil::heightfield stopped = before;
        int asked = 0;
        // True from the eleventh question on: ten columns are done, and the count of 11 shows one
        // question per column and none after the stop.
        terrainutil::rain_erosion_sweep(stopped, 0.5f, width, [&] { return ++asked > done_columns; });
        EXPECT_EQ(asked, done_columns + 1);
        // For width 1.5 the reach is 2 + 1 = 3, so columns 13 to 252 are compared; for width 40 it
        // is 41, leaving 51 to 214. The last columns are left out as well as the first.
        const int reach = int(std::ceil(width)) + 1;
        for (std::uint32_t x = done_columns + reach; x < w - reach; ++x)
            for (std::uint32_t y = 0; y < h; ++y)
                ASSERT_EQ(stopped.heightat(float(x), float(y)), before.heightat(float(x), float(y))) << x << "," << y;
        // Without this, a sweep that did nothing would pass the check above.
        EXPECT_NE(reference::first_difference(stopped, before), -1);
    }
}

} // namespace
