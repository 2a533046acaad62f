#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "terrain/io/export_grid.h"

namespace
{

using terrainutil::export_options;
using terrainutil::heightfield;

// A terrain of one cosine period across and one down: the wrap is smooth.
heightfield cosine_terrain(std::uint32_t width, std::uint32_t height)
{
    heightfield hf(width, height, 0.0f);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            hf.data()[x + width * y] = float(100.0 * std::cos(2 * std::numbers::pi * x / width) +
                                             50.0 * std::sin(2 * std::numbers::pi * y / height));
    return hf;
}

// The cubic filter follows the smooth terrain across the wrap, in both
// directions, also for a terrain that is not square.
TEST(ExportGrid, ResamplingFollowsASmoothTerrainAcrossTheWrap)
{
    const heightfield hf = cosine_terrain(64, 32);
    for (const std::uint32_t n : {17u, 33u, 50u, 129u}) {
        SCOPED_TRACE(n);
        export_options options;
        options.size = n;
        const terrainutil::export_grid grid = make_export_grid(hf, options);
        // The terrain is twice as wide as it is tall: so is the export.
        const double period = std::has_single_bit(n - 1) ? n - 1 : n, period_down = std::round(period / 2);
        const std::uint32_t rows = std::uint32_t(period_down) + (period == n ? 0 : 1);
        ASSERT_EQ(grid.samples.width, n);
        ASSERT_EQ(grid.samples.height, rows);
        double worst = 0;
        for (std::uint32_t y = 0; y < rows; ++y)
            for (std::uint32_t x = 0; x < n; ++x) {
                const double expected = 100.0 * std::cos(2 * std::numbers::pi * x / period) +
                                        50.0 * std::sin(2 * std::numbers::pi * y / period_down);
                worst = std::max(worst, std::abs(grid.samples.heights[x + n * y] - expected));
            }
        EXPECT_LT(worst, 0.05);
    }
}

TEST(ExportGrid, TilesCoverEverySampleAndShareTheirEdges)
{
    for (const auto &[side, count] : {std::pair{1025u, 4u}, {1024u, 3u}, {3u, 2u}, {9u, 1u}}) {
        SCOPED_TRACE(testing::Message() << side << " in " << count);
        EXPECT_EQ(terrainutil::tile_of(side, count, 0).first, 0u);
        EXPECT_EQ(terrainutil::tile_of(side, count, count - 1).last, side - 1);
        for (std::uint32_t i = 0; i + 1 < count; ++i)
            EXPECT_EQ(terrainutil::tile_of(side, count, i).last, terrainutil::tile_of(side, count, i + 1).first);
        for (std::uint32_t i = 0; i < count; ++i)
            EXPECT_LT(terrainutil::tile_of(side, count, i).first, terrainutil::tile_of(side, count, i).last);
    }
}

} // namespace
