#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace terrainutil
{

// A painted mask as a 16-bit grey PNG of the map's size: 0 is a weight of 0,
// 65535 a weight of 1. Both return the reason of a failure, or empty.
// The save is crash-safe: written beside the file, then renamed over it.
std::string save_mask(const std::string &path, const std::vector<float> &weights, std::uint32_t width,
                      std::uint32_t height);
// Reads into `weights` only a mask of exactly width x height.
std::string load_mask(const std::string &path, std::uint32_t width, std::uint32_t height, std::vector<float> &weights);

} // namespace terrainutil
