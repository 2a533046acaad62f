/*
 * Checks that a rectangle of samples, lying anywhere on a map that repeats in both directions, is
 * cut into pieces that lie inside the map. For each table row it counts how often the pieces cover
 * a sample and compares that with a plain walk over the rectangle, so a gap shows as 0 and an
 * overlap as 2.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/wrapped_rect.h"

namespace
{

// How often each sample of a width x height terrain is covered by the pieces.
std::vector<int> coverage(const std::vector<v_gui::sample_rect> &pieces, std::uint32_t width, std::uint32_t height)
{
    std::vector<int> times(std::size_t(width) * height, 0);
    for (const v_gui::sample_rect &p : pieces) {
        EXPECT_GE(p.left, 0);
        EXPECT_GE(p.top, 0);
        EXPECT_LT(p.right, std::int64_t(width));
        EXPECT_LT(p.bottom, std::int64_t(height));
        for (std::int64_t y = p.top; y <= p.bottom; ++y)
            for (std::int64_t x = p.left; x <= p.right; ++x)
                ++times[std::size_t(x + std::int64_t(width) * y)];
    }
    return times;
}

// The samples of the rectangle, wrapped: each once, wherever it lies.
std::vector<int> expected_coverage(const v_gui::sample_rect &r, std::uint32_t width, std::uint32_t height)
{
    std::vector<int> times(std::size_t(width) * height, 0);
    // Signed, so negative positions survive the remainder: x = -7 on a width of 32 gives -7, then
    // 25 after adding 32. Samples are set to 1 and not counted up, as a rectangle wider than the
    // map reaches some twice.
    const auto w = std::int64_t(width), h = std::int64_t(height);
    for (std::int64_t y = r.top; y <= r.bottom; ++y)
        for (std::int64_t x = r.left; x <= r.right; ++x)
            times[std::size_t((x % w + w) % w + w * ((y % h + h) % h))] = 1;
    return times;
}

TEST(WrappedPieces, CoverTheRectangleWrappedWithAtMostFourPieces)
{
    struct row {
        const char *name;
        v_gui::sample_rect r;
        std::size_t pieces;
    };
    // Bounds are inclusive. Columns 28 to 35 on a width of 32 become 28 to 31 and 0 to 3, two
    // pieces; -50 to 100 spans the whole width, so only the rows split.
    const row rows[] = {
        {"inside", {3, 4, 10, 9}, 1},
        {"across the right edge", {28, 2, 35, 6}, 2},
        {"across the top edge", {5, -3, 9, 2}, 2},
        {"across the corner", {-4, -4, 5, 5}, 4},
        {"across the far corner", {30, 14, 33, 17}, 4},
        {"wholly beyond the edge", {40, 20, 45, 23}, 1},
        {"far beyond, negative", {-1000, -999, -995, -995}, 1},
        {"as wide as the map", {-7, 3, 24, 5}, 1},
        {"wider than the map, across an edge down", {-50, 14, 100, 17}, 2},
        {"a single sample on the corner", {-1, -1, -1, -1}, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<v_gui::sample_rect> pieces = v_gui::wrapped_pieces(r.r, 32, 16);
        EXPECT_EQ(pieces.size(), r.pieces);
        EXPECT_EQ(coverage(pieces, 32, 16), expected_coverage(r.r, 32, 16));
    }
    EXPECT_TRUE(v_gui::wrapped_pieces({5, 5, 4, 8}, 32, 16).empty()) << "an empty rectangle has no pieces";
}

} // namespace
