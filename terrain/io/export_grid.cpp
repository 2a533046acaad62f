/*
 * Turns a terrain into the grid of samples an export writes, copied or resampled to a chosen size,
 * and cuts such a grid into tiles. export_shape_for settles the sample counts and the period;
 * make_export_grid derives its steps from them and runs a cubic filter along the rows, then down
 * the columns, with indices that wrap at the terrain's edges. Flipping comes last, on the finished
 * samples. tile_of gives the ranges that cut takes, one call for each axis.
 */
#include "terrain/io/export_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace terrainutil
{

namespace
{

bool repeats_first_sample(std::uint32_t n)
{
    // 1025 passes because 1024 is a power of two, and so does 2, whose period is 1.
    return n > 1 && std::has_single_bit(n - 1);
}

// Catmull-Rom over a wrapping line of `period` values; t == 0 copies exactly.
struct cubic_tap {
    std::uint32_t at;
    double t;
};

cubic_tap tap_at(double position, std::uint32_t period)
{
    const double k = std::floor(position);
    // 5.25 over a period of 4 gives at = 1 and t = 0.25. A position equal to the period wraps to
    // 0.
    return {std::uint32_t(std::fmod(k, double(period))), position - k};
}

template <class Read> float cubic(const cubic_tap &tap, std::uint32_t period, Read read)
{
    if (tap.t == 0.0)
        return read(tap.at);
    const double t = tap.t, t2 = t * t, t3 = t2 * t;
    // The weights add up to 1; at t = 0.5 they are -1/16, 9/16, 9/16 and -1/16. The negative ones
    // let a result go beyond its neighbours: 0, 1, 1, 0 gives 1.125.
    const double w[4] = {(-t + 2 * t2 - t3) / 2, (2 - 5 * t2 + 3 * t3) / 2, (t + 4 * t2 - 3 * t3) / 2, (-t2 + t3) / 2};
    double sum = 0.0;
    // The four samples run from at - 1 to at + 2. Adding period - 1 keeps the unsigned index from
    // dropping below zero when at is 0.
    for (int i = 0; i < 4; ++i)
        sum += w[i] * double(read((tap.at + period - 1 + std::uint32_t(i)) % period));
    return float(sum);
}

std::vector<cubic_tap> taps(std::uint32_t count, double step, std::uint32_t period)
{
    std::vector<cubic_tap> out(count);
    // Positions are multiplied out, not summed step by step, so rounding does not build up along
    // the line.
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = tap_at(double(i) * step, period);
    return out;
}

} // namespace

export_shape export_shape_for(std::uint32_t width, std::uint32_t height, const export_options &options)
{
    if (!options.size)
        return {width, height, width, height};
    const std::uint32_t n = *options.size;
    const bool repeats = repeats_first_sample(n);
    const std::uint64_t longer = std::max(width, height), shorter = std::min(width, height);
    // At size 7, a 2048 x 1024 terrain gets 3.5 rounded up to 4 for its shorter side. At size 3, a
    // 2048 x 256 terrain has period 2, and 2 * 256 / 2048 gives 0, raised to 1.
    const std::uint64_t period = repeats ? n - 1 : n;
    // Powers of two divide exactly; other sizes round half up.
    const auto other = std::uint32_t(std::max<std::uint64_t>(
        1, repeats ? period * shorter / longer : (2 * period * shorter + longer) / (2 * longer)));
    const auto longer_period = std::uint32_t(period);
    const std::uint32_t period_x = width >= height ? longer_period : other,
                        period_y = width >= height ? other : longer_period;
    const std::uint32_t extra = repeats ? 1 : 0;
    return {period_x + extra, period_y + extra, period_x, period_y};
}

export_grid make_export_grid(const heightfield &hf, const export_options &options)
{
    export_grid out;
    const std::uint32_t w = hf.width(), h = hf.height();
    float_grid &grid = out.samples;
    const export_shape shape = export_shape_for(w, h, options);
    out.period_x = shape.period_x;
    out.period_y = shape.period_y;
    if (!options.size) {
        grid.width = w;
        grid.height = h;
        grid.heights.assign(hf.data(), hf.data() + std::size_t(w) * h);
    } else {
        const std::uint32_t nx = shape.width, ny = shape.height;
        // Divided by the period, not the sample count: 2048 columns at size 1025 give a step of 2,
        // so the last column lands on 2048, wraps to 0 and copies the first.
        out.step_x = double(w) / double(shape.period_x);
        out.step_y = double(h) / double(shape.period_y);
        // Across first, one terrain row at a time, then down.
        const std::vector<cubic_tap> across = taps(nx, out.step_x, w), down = taps(ny, out.step_y, h);
        std::vector<float> rows(std::size_t(nx) * h);
        for (std::uint32_t y = 0; y < h; ++y) {
            const float *row = hf.data() + std::size_t(y) * w;
            for (std::uint32_t x = 0; x < nx; ++x)
                rows[std::size_t(y) * nx + x] = cubic(across[x], w, [&](std::uint32_t i) { return row[i]; });
        }
        grid.width = nx;
        grid.height = ny;
        grid.heights.resize(std::size_t(nx) * ny);
        for (std::uint32_t y = 0; y < ny; ++y)
            for (std::uint32_t x = 0; x < nx; ++x)
                grid.heights[std::size_t(y) * nx + x] =
                    cubic(down[y], h, [&](std::uint32_t i) { return rows[std::size_t(i) * nx + x]; });
    }
    // With an odd height the middle row stays where it is.
    if (options.flip_y)
        for (std::uint32_t y = 0; y < grid.height / 2; ++y)
            std::swap_ranges(grid.heights.begin() + std::ptrdiff_t(y) * grid.width,
                             grid.heights.begin() + std::ptrdiff_t(y + 1) * grid.width,
                             grid.heights.begin() + std::ptrdiff_t(grid.height - 1 - y) * grid.width);
    return out;
}

tile_span tile_of(std::uint32_t side, std::uint32_t count, std::uint32_t index)
{
    // 1025 samples in 4 tiles give 0 to 256, 256 to 512, 512 to 768 and 768 to 1024. Both side and
    // count must be at least 1.
    const std::uint64_t last = side - 1;
    return {std::uint32_t(last * index / count), std::uint32_t(last * (index + 1) / count)};
}

float_grid cut(const float_grid &grid, tile_span x, tile_span y)
{
    // Both ends belong to a span, hence the + 1. The spans must lie within the grid.
    float_grid out{x.last - x.first + 1, y.last - y.first + 1, {}};
    out.heights.reserve(std::size_t(out.width) * out.height);
    for (std::uint32_t row = y.first; row <= y.last; ++row) {
        const auto start = grid.heights.begin() + std::ptrdiff_t(row) * grid.width + x.first;
        out.heights.insert(out.heights.end(), start, start + out.width);
    }
    return out;
}

} // namespace terrainutil
