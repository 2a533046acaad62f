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
        const std::uint32_t w = 1u << (gen() % 7), h = 1u << (gen() % 7);
        terrainutil::heightfield fast = reference::random_terrain(w, h, std::uint32_t(n), n % 3 ? 0.0 : 0.01);
        terrainutil::heightfield plain = fast;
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
    double before = 0.0, after = 0.0;
    for (std::size_t i = 0; i < 64 * 64; ++i)
        before += hf.data()[i];
    terrainutil::rain_erosion_sweep(hf, 0.5f, 2.0f);
    for (std::size_t i = 0; i < 64 * 64; ++i)
        after += hf.data()[i];
    EXPECT_NEAR(after, before, 1e-2);
}

} // namespace
