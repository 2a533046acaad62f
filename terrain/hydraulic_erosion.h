#pragma once

#include <cstdint>
#include <vector>

#include "platform/worker_pool.h"
#include "terrain/heightfield.h"

namespace terrainutil
{

// What drives the water model, per step and per sample.
struct hydraulic_settings {
    float rain;        // water added to every sample
    float evaporation; // share of the water that leaves
    float capacity;    // sediment a unit of water speed can carry on a slope
    float erosion;     // share of the missing load that the water takes from the ground
    float deposition;  // share of the excess load that it lays down
};

// Water on a grid of columns joined by virtual pipes: rain falls, the
// difference in water level drives flux through the pipes to the four
// neighbours, the water's speed and the slope set how much sediment it can
// carry, it takes ground where it carries less and lays it down where it
// carries more, the sediment moves with the water, and some water
// evaporates. Every step is written from the fields of the step before
// (each sample's own values may be rewritten in place, no other sample's),
// so the bytes are the same for any number of workers; ground plus
// suspended sediment stays the same up to rounding.
class hydraulic_erosion
{
  public:
    hydraulic_erosion(std::uint32_t width, std::uint32_t height, const hydraulic_settings &settings);

    void step(heightfield &hf, platform::worker_pool &workers);
    // Lays the suspended sediment down where it is and lets the water go.
    void settle(heightfield &hf);

    const std::vector<float> &water() const { return water_; }
    const std::vector<float> &sediment() const { return sediment_; }

  private:
    hydraulic_settings settings_;
    std::vector<float> water_, sediment_;
    // Flux out through the pipes towards x - 1, x + 1, y - 1 and y + 1: four
    // fields in one block, `flux_stride_` apart, the first a little way in,
    // so that no two of them, the ground, the water and the sediment share
    // the cache's sets.
    std::vector<float> flux_;
    std::size_t flux_stride_;
    // Per band of rows, the rows that the bands beside it read after it has
    // rewritten them.
    std::vector<float> edges_;
};

} // namespace terrainutil
