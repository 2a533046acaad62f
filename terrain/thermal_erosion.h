#pragma once

#include <vector>

#include "platform/worker_pool.h"
#include "terrain/heightfield.h"

namespace terrainutil
{

// Thermal erosion: wherever the drop from a sample to one of its eight
// neighbours is steeper than the talus slope, material slides down. Each step
// moves `rate` times half the largest excess drop out of a sample, shared
// among its too-steep neighbours by their excess, so a pair of samples ends
// just at the talus slope when `rate` is 1. Every step is written from the
// previous step's heights alone, so the bytes are the same for any number
// of workers, and the material on the map stays the same up to rounding.
class thermal_erosion
{
  public:
    // `talus_slope`: height per sample, the largest drop that stays.
    thermal_erosion(float talus_slope, float rate) : talus_slope_(talus_slope), rate_(rate) {}

    void step(heightfield &hf, platform::worker_pool &workers);

  private:
    float talus_slope_, rate_;
    // Per sample: what leaves it per unit of excess drop; what stays of it,
    // then its new height.
    std::vector<float> leaving_, next_;
};

} // namespace terrainutil
