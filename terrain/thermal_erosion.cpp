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

} // namespace

void thermal_erosion::step(heightfield &hf, platform::worker_pool &workers)
{
    const wrapped_grid grid{hf.width(), hf.height()};
    leaving_.resize(grid.size());
    next_.resize(grid.size());
    const float *h = hf.data();
    float allowed[8];
    const float diagonal_slope = static_cast<float>(double(talus_slope_) * std::sqrt(2.0));
    for (int i = 0; i < 8; ++i)
        allowed[i] = diagonal[i] ? diagonal_slope : talus_slope_;

    // The excess drop from the sample at c to its neighbour n, as the sender
    // and each receiver compute it.
    const auto excess = [&](std::size_t c, std::size_t n, int i) { return (h[c] - h[n]) - allowed[i]; };
    // What leaves the sample at c in all, and the sum of its excess drops.
    const auto outflow = [&](std::int64_t x, std::int64_t y, float &sum) {
        const std::size_t c = grid.at(x, y);
        float most = 0.0f;
        sum = 0.0f;
        for (int i = 0; i < 8; ++i) {
            const float e = excess(c, grid.at(x + dx[i], y + dy[i]), i);
            if (e > 0.0f) {
                sum += e;
                most = std::max(most, e);
            }
        }
        return rate_ * 0.5f * most;
    };

    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y)
            for (std::uint32_t x = 0; x < grid.width; ++x) {
                float sum;
                const float out = outflow(x, y, sum);
                leaving_[grid.at(x, y)] = sum > 0.0f ? out / sum : 0.0f;
            }
    });
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y)
            for (std::uint32_t x = 0; x < grid.width; ++x) {
                const std::size_t c = grid.at(x, y);
                float sum;
                float v = h[c] - outflow(x, y, sum);
                for (int i = 0; i < 8; ++i) {
                    // The neighbour that sees this sample as its neighbour 7 - i.
                    const std::size_t n = grid.at(std::int64_t(x) + dx[i], std::int64_t(y) + dy[i]);
                    const float e = excess(n, c, 7 - i);
                    if (e > 0.0f)
                        v += leaving_[n] * e;
                }
                next_[c] = v;
            }
    });
    std::copy(next_.begin(), next_.end(), hf.data());
    hf.dirty = true;
}

} // namespace terrainutil
