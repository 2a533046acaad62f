/*
 * Prepares a height map for drawing at several levels of detail. One part thins the map to a
 * texture's size and stacks ever coarser levels of maxima on it; the other finds the lowest and
 * highest ground of each square patch and its surroundings. Both treat the map as wrapping at its
 * edges. The level builder wraps by bit masks, so the map's sides have to be powers of two.
 */
#include "view/gl/height_pyramid.h"

#include <algorithm>
#include <cmath>

namespace v_gui
{

namespace
{

// The highest sample of each aligned block of `side` samples a side.
std::vector<float> block_maxima(const terrainutil::heightfield &hf, std::uint32_t side)
{
    // `side` must divide the width and the height, or x / side would run past the last block. With
    // 8 x 8 samples and side 4, sample (5, 2) counts towards block (1, 0).
    const std::uint32_t w = hf.width() / side;
    std::vector<float> maxima(std::size_t(w) * (hf.height() / side), -INFINITY);
    for (std::uint32_t y = 0; y < hf.height(); ++y) {
        const float *row = hf.data() + std::size_t(y) * hf.width();
        float *out = maxima.data() + std::size_t(y / side) * w;
        for (std::uint32_t x = 0; x < hf.width(); ++x)
            out[x / side] = std::max(out[x / side], row[x]);
    }
    return maxima;
}

} // namespace

height_pyramid build_height_pyramid(const terrainutil::heightfield &hf, std::uint32_t max_side)
{
    height_pyramid p;
    // A map 16384 wide with a limit of 4096 goes from spacing 1 to 2 to 4 and stops, as 4096 is
    // not above the limit. The second condition leaves at least one texel on the shorter side of a
    // long, narrow map.
    while (std::max(hf.width(), hf.height()) / p.spacing > max_side &&
           2 * p.spacing <= std::min(hf.width(), hf.height()))
        p.spacing *= 2;
    const std::uint32_t s = p.spacing;
    std::uint32_t w = hf.width() / s, h = hf.height() / s;

    height_level base{w, h, std::vector<float>(std::size_t(w) * h)};
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            base.heights[std::size_t(y) * w + x] = hf.data()[std::size_t(y) * s * hf.width() + std::size_t(x) * s];
    p.levels.push_back(std::move(base));

    // `aligned` holds the maxima of blocks that start at multiples of their
    // side; a level holds those of blocks centred there instead, four
    // aligned ones of half the side.
    std::vector<float> aligned = s == 1 ? p.levels.front().heights : block_maxima(hf, s), coarser;
    // Ends once the shorter side is down to one texel, so an 8 x 2 map gets a 4 x 1 level as its
    // last.
    while (w > 1 && h > 1) {
        const std::uint32_t cw = w / 2, ch = h / 2;
        coarser.resize(std::size_t(cw) * ch);
        height_level centred{cw, ch, std::vector<float>(std::size_t(cw) * ch)};
        auto at = [&](std::uint32_t x, std::uint32_t y) {
            // For x = 0 the unsigned 2 * x - 1 wraps to the largest value, and the mask turns that
            // into w - 1, the last column.
            return aligned[std::size_t(y & (h - 1)) * w + (x & (w - 1))];
        };
        for (std::uint32_t y = 0; y < ch; ++y)
            for (std::uint32_t x = 0; x < cw; ++x) {
                coarser[std::size_t(y) * cw + x] =
                    std::max({at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1)});
                // Texel 3 of level 1 takes the aligned blocks 5 and 6, which meet at texel 6 of
                // level 0, the place where its vertex stands.
                centred.heights[std::size_t(y) * cw + x] =
                    std::max({at(2 * x - 1, 2 * y - 1), at(2 * x, 2 * y - 1), at(2 * x - 1, 2 * y), at(2 * x, 2 * y)});
            }
        p.levels.push_back(std::move(centred));
        // The next round reads the aligned maxima and not the centred ones, whose blocks would be
        // shifted. The old buffer is reused, and each of its entries gets overwritten.
        aligned.swap(coarser);
        w = cw;
        h = ch;
    }
    return p;
}

std::vector<patch_bounds> bound_patches(const terrainutil::heightfield &hf, std::uint32_t patch_side)
{
    const std::uint32_t columns = hf.width() / patch_side, rows = hf.height() / patch_side;
    // The range starts inside out, so the first sample of a patch sets both ends.
    std::vector<height_range> own(std::size_t(columns) * rows, {INFINITY, -INFINITY});
    for (std::uint32_t y = 0; y < hf.height(); ++y) {
        const float *row = hf.data() + std::size_t(y) * hf.width();
        height_range *out = own.data() + std::size_t(y / patch_side) * columns;
        for (std::uint32_t x = 0; x < hf.width(); ++x) {
            height_range &r = out[x / patch_side];
            r.lowest = std::min(r.lowest, row[x]);
            r.highest = std::max(r.highest, row[x]);
        }
    }
    std::vector<patch_bounds> bounds(own.size());
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < columns; ++c) {
            patch_bounds &b = bounds[std::size_t(r) * columns + c];
            b.own = own[std::size_t(r) * columns + c];
            b.reach = b.own;
            // Adding rows - 1 and taking the remainder steps one row back without going below
            // zero. On a map of one or two patches a side the same neighbour comes up twice, which
            // leaves a minimum or maximum unchanged.
            for (std::uint32_t dr : {rows - 1, 0u, 1u})
                for (std::uint32_t dc : {columns - 1, 0u, 1u}) {
                    const height_range &n = own[std::size_t((r + dr) % rows) * columns + (c + dc) % columns];
                    b.reach.lowest = std::min(b.reach.lowest, n.lowest);
                    b.reach.highest = std::max(b.reach.highest, n.highest);
                }
        }
    return bounds;
}

} // namespace v_gui
