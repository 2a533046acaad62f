/*
 * Checks the height pyramid and the patch bounds against slow, direct computations over the full
 * heightfield. Both tests fill a map with repeatable noise, build the pyramid for a largest
 * allowed side, and compare the results exactly or as bounds. Reads past an edge wrap to the
 * opposite one, as the terrain repeats. Positions come in two units, samples of the full map and
 * texels of level 0, which lie `spacing` samples apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "view/gl/height_pyramid.h"

namespace
{

// The seed comes from the size alone, so a failing case fails again with the same heights. They
// run from below zero to above it, so a maximum that wrongly started at 0 would show.
terrainutil::heightfield rough_map(std::uint32_t width, std::uint32_t height)
{
    terrainutil::heightfield hf(width, height);
    std::mt19937 rng(width * 31 + height);
    std::uniform_real_distribution<float> noise(-500.0f, 1500.0f);
    std::generate(hf.data(), hf.data() + std::size_t(width) * height, [&] { return noise(rng); });
    return hf;
}

// Takes coordinates on either side of the map. The remainder of a negative number is negative in
// C++, so the size is added and the remainder taken again: for x = -1 and a width of 32, -1
// becomes 31.
float sample(const terrainutil::heightfield &hf, std::int64_t x, std::int64_t y)
{
    const auto w = std::int64_t(hf.width()), h = std::int64_t(hf.height());
    return hf.data()[std::size_t(((y % h) + h) % h * w + ((x % w) + w) % w)];
}

// `max_side` goes in and `spacing` is what must come out: 64x32 with a limit of 16 needs every 4th
// sample, which gives a level 0 of 16x8.
struct pyramid_case {
    std::uint32_t width, height, max_side, spacing;
};

} // namespace

// Level 0 is every spacing-th sample; level k the highest sample of the block
// of 2^k texels centred on each of its texels, across the wrap.
TEST(HeightPyramid, LevelsHoldTheSamplesAndTheMaximaOfCentredBlocks)
{
    for (const pyramid_case &c : {pyramid_case{32, 32, 64, 1}, pyramid_case{64, 32, 16, 4}, pyramid_case{16, 64, 8, 8},
                                  pyramid_case{64, 64, 32, 2}}) {
        const terrainutil::heightfield hf = rough_map(c.width, c.height);
        const v_gui::height_pyramid p = v_gui::build_height_pyramid(hf, c.max_side);
        ASSERT_EQ(p.spacing, c.spacing) << c.width << "x" << c.height;
        // Levels halve until the shorter side is one texel. For 64x32 at spacing 4 that is 16x8,
        // 8x4, 4x2 and 2x1, so log2(8) + 1 = 4.
        ASSERT_EQ(p.levels.size(), std::size_t(std::log2(std::min(c.width, c.height) / c.spacing)) + 1);
        for (std::size_t k = 0; k < p.levels.size(); ++k) {
            const v_gui::height_level &level = p.levels[k];
            // The width of one texel of level k, in samples of the full map: at spacing 4, level 1
            // has texels 8 samples wide.
            const std::int64_t side = std::int64_t(c.spacing) << k;
            ASSERT_EQ(level.width, c.width / side);
            ASSERT_EQ(level.height, c.height / side);
            for (std::uint32_t y = 0; y < level.height; ++y)
                for (std::uint32_t x = 0; x < level.width; ++x) {
                    // Level 0 must be the bare sample, even where spacing skips its neighbours.
                    // Higher levels take in the skipped samples too. With a side of 8 the block
                    // runs from -4 to +3 around the texel's sample, so at x = 0 on a map 64 wide
                    // it starts at column 60.
                    float expected = sample(hf, x * side, y * side);
                    if (k > 0)
                        for (std::int64_t dy = -side / 2; dy < side / 2; ++dy)
                            for (std::int64_t dx = -side / 2; dx < side / 2; ++dx)
                                expected = std::max(expected, sample(hf, x * side + dx, y * side + dy));
                    ASSERT_EQ(level.heights[std::size_t(y) * level.width + x], expected)
                        << c.width << "x" << c.height << " level " << k << " at " << x << "," << y;
                }
        }
    }
}

// Every height a patch's grid reads, at every level, lies within the patch's
// reach: what it is culled by and what says whether the eye is above it.
TEST(HeightPyramid, PatchReachBoundsEveryHeightItsGridReads)
{
    for (const pyramid_case &c : {pyramid_case{64, 32, 64, 1}, pyramid_case{128, 64, 32, 4}}) {
        const terrainutil::heightfield hf = rough_map(c.width, c.height);
        const v_gui::height_pyramid p = v_gui::build_height_pyramid(hf, c.max_side);
        // The masks below need w and h to be powers of two, and whole patches need them to be
        // multiples of `texels`.
        const std::uint32_t texels = 8, w = p.levels[0].width, h = p.levels[0].height;
        // The patch size is passed in samples, not texels: 8 texels at spacing 4 make patches 32
        // samples wide, so 128x64 has 4 x 2 of them, stored row by row.
        const std::vector<v_gui::patch_bounds> bounds = v_gui::bound_patches(hf, texels * p.spacing);
        ASSERT_EQ(bounds.size(), std::size_t(w / texels) * (h / texels));
        for (std::uint32_t r = 0; r < h / texels; ++r)
            for (std::uint32_t col = 0; col < w / texels; ++col) {
                const v_gui::patch_bounds &b = bounds[std::size_t(r) * (w / texels) + col];
                float lowest = INFINITY, highest = -INFINITY;
                // `own` covers just the samples inside the patch, without the edge it shares with
                // the next one, and must match exactly.
                for (std::uint32_t y = 0; y < texels * p.spacing; ++y)
                    for (std::uint32_t x = 0; x < texels * p.spacing; ++x) {
                        const float s = sample(hf, col * texels * p.spacing + x, r * texels * p.spacing + y);
                        lowest = std::min(lowest, s);
                        highest = std::max(highest, s);
                    }
                EXPECT_EQ(b.own.lowest, lowest);
                EXPECT_EQ(b.own.highest, highest);
                // A grid at level k steps 2^k texels and includes both edges, hence `<=`; with 8
                // texels the coarsest level is 3, which reads only the corners.
                for (std::uint32_t k = 0; (1u << k) <= texels; ++k)
                    for (std::uint32_t gy = 0; gy <= texels; gy += 1u << k)
                        for (std::uint32_t gx = 0; gx <= texels; gx += 1u << k) {
                            // The far edge of the last patch wraps to the first column: with w =
                            // 64 and col = 7, 56 + 8 = 64 becomes 0. Patch starts and grid steps
                            // are multiples of 2^k, so the shift drops nothing.
                            const std::uint32_t x = ((col * texels + gx) & (w - 1)) >> k,
                                                y = ((r * texels + gy) & (h - 1)) >> k;
                            const float read = p.levels[k].heights[std::size_t(y) * p.levels[k].width + x];
                            // `own` would not do here. A level 3 texel on the patch's edge holds
                            // the maximum of a block reaching 4 texels outside it, and the far
                            // edge's samples belong to the neighbour, so a read can be higher or
                            // lower than anything inside the patch.
                            EXPECT_LE(read, b.reach.highest) << "patch " << col << "," << r << " level " << k;
                            EXPECT_GE(read, b.reach.lowest) << "patch " << col << "," << r << " level " << k;
                        }
            }
    }
}
