#include "terrain/hydraulic_erosion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "terrain/wrapped_grid.h"

namespace terrainutil
{

namespace
{

// Flux gained per step per unit of level difference: the pipe's section,
// gravity and the time step over the pipe's length. A quarter at most, or
// four pipes could drain more than a level difference.
constexpr float pipe_gain = 0.2f;
// Flat ground still carries a little.
constexpr float minimum_tilt = 0.05f;

enum pipe { left, right, up, down };

} // namespace

hydraulic_erosion::hydraulic_erosion(std::uint32_t width, std::uint32_t height, const hydraulic_settings &settings)
    : settings_(settings)
{
    const std::size_t n = std::size_t(width) * height;
    for (std::vector<float> *field : {&water_, &sediment_, &next_water_, &next_sediment_, &flux_[0], &flux_[1],
                                      &flux_[2], &flux_[3], &tilt_, &floor_, &concentration_})
        field->assign(n, 0.0f);
}

void hydraulic_erosion::step(heightfield &hf, platform::worker_pool &workers)
{
    const wrapped_grid grid{hf.width(), hf.height()};
    float *ground = hf.data();
    const float rain = settings_.rain;

    const std::size_t w = grid.width;
    const std::uint32_t wm = grid.width - 1, hm = grid.height - 1;

    // Pipes, slope and the sediment per unit of water: each sample's own,
    // from the levels around it.
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y) {
            const std::size_t here = w * y, above = w * ((y - 1) & hm), below = w * ((y + 1) & hm);
            for (std::uint32_t x = 0; x < grid.width; ++x) {
                const std::size_t xl = (x - 1) & wm, xr = (x + 1) & wm, c = here + x;
                const std::size_t n[4] = {here + xl, here + xr, above + x, below + x};
                const float depth = water_[c] + rain;
                const float level = ground[c] + depth;
                float f[4], total = 0.0f;
                for (int p = 0; p < 4; ++p) {
                    const float gained = flux_[p][c] + pipe_gain * (level - (ground[n[p]] + (water_[n[p]] + rain)));
                    f[p] = gained > 0.0f ? gained : 0.0f;
                    total += f[p];
                }
                // No more can leave than there is.
                const float scale = total > depth ? depth / total : 1.0f;
                for (int p = 0; p < 4; ++p)
                    flux_[p][c] = f[p] * scale;
                concentration_[c] = depth > 0.0f ? sediment_[c] / depth : 0.0f;
                const float gx = 0.5f * (ground[n[right]] - ground[n[left]]);
                const float gy = 0.5f * (ground[n[down]] - ground[n[up]]);
                const float g2 = gx * gx + gy * gy;
                tilt_[c] = std::sqrt(g2 / (1.0f + g2));
                const float sides =
                    std::min(std::min(ground[n[0]], ground[n[1]]), std::min(ground[n[2]], ground[n[3]]));
                const float corners = std::min(std::min(ground[above + xl], ground[above + xr]),
                                               std::min(ground[below + xl], ground[below + xr]));
                floor_[c] = std::min(sides, corners);
            }
        }
    });

    // Water, sediment and ground from the new flux.
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y) {
            const std::size_t here = w * y, above = w * ((y - 1) & hm), below = w * ((y + 1) & hm);
            for (std::uint32_t x = 0; x < grid.width; ++x) {
                const std::size_t c = here + x, l = here + ((x - 1) & wm), r = here + ((x + 1) & wm);
                const std::size_t u = above + x, d = below + x;
                const float depth = water_[c] + rain;
                const float out = ((flux_[left][c] + flux_[right][c]) + flux_[up][c]) + flux_[down][c];
                const float from_l = flux_[right][l], from_r = flux_[left][r];
                const float from_u = flux_[down][u], from_d = flux_[up][d];
                const float in = ((from_l + from_r) + from_u) + from_d;
                const float after = std::max(0.0f, depth + (in - out));
                const float wx = 0.5f * ((from_l - flux_[left][c]) + (flux_[right][c] - from_r));
                const float wy = 0.5f * ((from_u - flux_[up][c]) + (flux_[down][c] - from_d));
                // Water carries what its discharge and the slope can move:
                // where runoff gathers it cuts deeper, so channels grow.
                const float discharge = std::sqrt(wx * wx + wy * wy);

                // The sediment moves with the water: what leaves a sample
                // goes with its flux, at the sample's concentration.
                const float load =
                    std::max(0.0f, sediment_[c] - concentration_[c] * out) +
                    (((concentration_[l] * from_l + concentration_[r] * from_r) + concentration_[u] * from_u) +
                     concentration_[d] * from_d);

                const float capacity = settings_.capacity * std::max(tilt_[c], minimum_tilt) * discharge;
                float moved; // from the ground into the water
                if (capacity > load)
                    // At most halfway down to the lowest neighbour: running
                    // water cuts no single-sample pits.
                    moved =
                        std::min(settings_.erosion * (capacity - load), 0.5f * std::max(0.0f, ground[c] - floor_[c]));
                else
                    moved = -(settings_.deposition * (load - capacity));
                ground[c] = ground[c] - moved;
                next_sediment_[c] = load + moved;
                next_water_[c] = after * (1.0f - settings_.evaporation);
            }
        }
    });
    water_.swap(next_water_);
    sediment_.swap(next_sediment_);
    hf.dirty = true;
}

void hydraulic_erosion::settle(heightfield &hf)
{
    float *ground = hf.data();
    for (std::size_t i = 0; i < sediment_.size(); ++i) {
        ground[i] = ground[i] + sediment_[i];
        sediment_[i] = 0.0f;
        water_[i] = 0.0f;
    }
    for (std::vector<float> &f : flux_)
        std::fill(f.begin(), f.end(), 0.0f);
    hf.dirty = true;
}

} // namespace terrainutil
