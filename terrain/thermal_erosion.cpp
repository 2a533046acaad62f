#include "terrain/thermal_erosion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "terrain/wrapped_grid.h"

namespace terrainutil
{

namespace
{

constexpr std::int32_t dx[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
constexpr std::int32_t dy[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
// Neighbour i sits opposite neighbour 7 - i.
constexpr bool diagonal[8] = {true, false, true, false, false, true, false, true};

// Calls visit(c, n) for every sample c, with n its eight neighbours in the
// order of dx and dy, the rows in bands on `workers`.
template <class Visit>
void for_each_sample(platform::worker_pool &workers, const wrapped_grid &grid, const Visit &visit)
{
    const std::size_t w = grid.width;
    const std::uint32_t wm = grid.width - 1, hm = grid.height - 1;
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y) {
            const std::size_t rows[3] = {w * ((y - 1) & hm), w * y, w * ((y + 1) & hm)};
            for (std::uint32_t x = 0; x < grid.width; ++x) {
                std::size_t n[8];
                for (int i = 0; i < 8; ++i)
                    n[i] = rows[dy[i] + 1] + ((x + std::uint32_t(dx[i])) & wm);
                visit(w * y + x, n);
            }
        }
    });
}

} // namespace

void thermal_erosion::step(heightfield &hf, platform::worker_pool &workers)
{
    const wrapped_grid grid{hf.width(), hf.height()};
    leaving_.resize(grid.size());
    outflow_.resize(grid.size());
    next_.resize(grid.size());
    const float *h = hf.data();
    float allowed[8];
    const float diagonal_slope = static_cast<float>(double(talus_slope_) * std::sqrt(2.0));
    for (int i = 0; i < 8; ++i)
        allowed[i] = diagonal[i] ? diagonal_slope : talus_slope_;

    // What leaves each sample in all, and per unit of its excess drops. The
    // excess drop from c to n is (h[c] - h[n]) - allowed, as the sender and
    // each receiver compute it.
    for_each_sample(workers, grid, [&](std::size_t c, const std::size_t(&n)[8]) {
        float most = 0.0f, sum = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const float e = (h[c] - h[n[i]]) - allowed[i];
            if (e > 0.0f) {
                sum += e;
                most = std::max(most, e);
            }
        }
        const float out = rate_ * 0.5f * most;
        outflow_[c] = out;
        leaving_[c] = sum > 0.0f ? out / sum : 0.0f;
    });
    for_each_sample(workers, grid, [&](std::size_t c, const std::size_t(&n)[8]) {
        float v = h[c] - outflow_[c];
        for (int i = 0; i < 8; ++i) {
            // This sample is the neighbour's neighbour 7 - i.
            const float e = (h[n[i]] - h[c]) - allowed[7 - i];
            if (e > 0.0f)
                v += leaving_[n[i]] * e;
        }
        next_[c] = v;
    });
    std::copy(next_.begin(), next_.end(), hf.data());
    hf.dirty = true;
}

} // namespace terrainutil
