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
                                      &flux_[2], &flux_[3], &tilt_, &floor_})
        field->assign(n, 0.0f);
}

void hydraulic_erosion::step(heightfield &hf, platform::worker_pool &workers)
{
    const wrapped_grid grid{hf.width(), hf.height()};
    float *ground = hf.data();
    const float rain = settings_.rain;

    // Pipes and slope: each sample's own flux from the levels around it.
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y)
            for (std::uint32_t x = 0; x < grid.width; ++x) {
                const std::size_t c = grid.at(x, y);
                const std::size_t n[4] = {grid.at(std::int64_t(x) - 1, y), grid.at(std::int64_t(x) + 1, y),
                                          grid.at(x, std::int64_t(y) - 1), grid.at(x, std::int64_t(y) + 1)};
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
                const float gx = 0.5f * (ground[n[right]] - ground[n[left]]);
                const float gy = 0.5f * (ground[n[down]] - ground[n[up]]);
                const float g2 = gx * gx + gy * gy;
                tilt_[c] = std::sqrt(g2 / (1.0f + g2));
                float lowest = ground[grid.at(std::int64_t(x) - 1, std::int64_t(y) - 1)];
                for (const auto &[dx, dy] : {std::pair{1, -1}, std::pair{-1, 1}, std::pair{1, 1}})
                    lowest = std::min(lowest, ground[grid.at(std::int64_t(x) + dx, std::int64_t(y) + dy)]);
                for (std::size_t side : n)
                    lowest = std::min(lowest, ground[side]);
                floor_[c] = lowest;
            }
    });

    // Water, speed, sediment and ground from the new flux.
    for_each_row_band(workers, grid.height, [&](std::uint32_t first, std::uint32_t end) {
        for (std::uint32_t y = first; y < end; ++y)
            for (std::uint32_t x = 0; x < grid.width; ++x) {
                const std::size_t c = grid.at(x, y);
                const std::size_t l = grid.at(std::int64_t(x) - 1, y), r = grid.at(std::int64_t(x) + 1, y);
                const std::size_t u = grid.at(x, std::int64_t(y) - 1), d = grid.at(x, std::int64_t(y) + 1);
                const float depth = water_[c] + rain;
                const float out = ((flux_[left][c] + flux_[right][c]) + flux_[up][c]) + flux_[down][c];
                const float in = ((flux_[right][l] + flux_[left][r]) + flux_[down][u]) + flux_[up][d];
                const float after = std::max(0.0f, depth + (in - out));
                const float wx = 0.5f * ((flux_[right][l] - flux_[left][c]) + (flux_[right][c] - flux_[left][r]));
                const float wy = 0.5f * ((flux_[down][u] - flux_[up][c]) + (flux_[down][c] - flux_[up][d]));
                // Water carries what its discharge and the slope can move:
                // where runoff gathers it cuts deeper, so channels grow.
                const float discharge = std::sqrt(wx * wx + wy * wy);

                // The sediment moves with the water: each sample keeps the
                // share of its water that stays and gets the share of each
                // neighbour's water that comes to it.
                const auto share = [&](std::size_t from, float flux) {
                    const float there = water_[from] + rain;
                    return there > 0.0f ? sediment_[from] * (flux / there) : 0.0f;
                };
                const float kept = depth > 0.0f ? std::max(0.0f, 1.0f - out / depth) : 1.0f;
                const float load =
                    sediment_[c] * kept +
                    (((share(l, flux_[right][l]) + share(r, flux_[left][r])) + share(u, flux_[down][u])) +
                     share(d, flux_[up][d]));

                const float capacity = settings_.capacity * std::max(tilt_[c], minimum_tilt) * discharge;
                float moved; // from the ground into the water
                if (capacity > load)
                    // Never below the lowest neighbour: running water cuts no pits.
                    moved = std::min(settings_.erosion * (capacity - load), 0.5f * std::max(0.0f, ground[c] - floor_[c]));
                else
                    moved = -(settings_.deposition * (load - capacity));
                ground[c] = ground[c] - moved;
                next_sediment_[c] = load + moved;
                next_water_[c] = after * (1.0f - settings_.evaporation);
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
