#pragma once

#include <cstdint>
#include <functional>

#include "platform/worker_pool.h"
#include "terrain/heightfield.h"

namespace terrainutil
{

struct droplet_settings {
    std::uint32_t seed;
    std::int32_t lifetime; // steps of one sample each, at most max_droplet_lifetime
    std::int32_t radius;   // of the patch a droplet erodes, at most max_droplet_radius
    float inertia;         // share of its heading a droplet keeps at each step
    float capacity;        // sediment per unit of drop, speed and water
    float erosion;         // share of the missing load taken from the ground
    float deposition;      // share of the excess load laid down
    float evaporation;     // share of the water lost at each step
};

inline constexpr std::int32_t max_droplet_lifetime = 64;
inline constexpr std::int32_t max_droplet_radius = 8;

// Droplets that roll downhill from random starts, speeding up and slowing
// down, eroding where they can carry more and depositing where they carry
// too much, and laying their load down where they end. Droplet i draws its
// numbers from a counter-based generator keyed by the seed and i alone.
// They run in batches of a fixed size; in a batch, droplets starting in
// tiles of one parity phase run on `workers` at once, the tiles so wide that
// no two of them reach the same sample, each tile's droplets in index order.
// So the heights are the same bytes for any number of workers. Droplets
// `first` to `first + count - 1` run; `batch_done(k)` is told after each
// batch and answers whether to go on.
void roll_droplets(heightfield &hf, const droplet_settings &settings, std::uint64_t first, std::uint64_t count,
                   platform::worker_pool &workers, const std::function<bool(std::uint64_t done)> &batch_done);

// Droplets per batch.
inline constexpr std::uint64_t droplet_batch = 16384;

} // namespace terrainutil
