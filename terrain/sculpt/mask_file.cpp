/*
 * Converts mask weights between floats in memory and 16-bit samples in a file, leaving the PNG
 * coding and file handling to the exchange and platform helpers. A load fills the caller's weights
 * only after the file has been read and its size matched, so a failure before that leaves them as
 * they were.
 */
#include "terrain/sculpt/mask_file.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/atomic_write.h"
#include "platform/file.h"
#include "terrain/io/exchange_codec.h"

namespace terrainutil
{

std::string save_mask(const std::string &path, const std::vector<float> &weights, std::uint32_t width,
                      std::uint32_t height)
{
    exchange::grid16 grid;
    grid.width = width;
    grid.height = height;
    grid.samples.resize(std::size_t(width) * height, 0);
    // Weights of any other count, an empty layer included, leave the grid at its zeros, so the
    // image still has the map's size.
    if (weights.size() == grid.samples.size())
        std::transform(weights.begin(), weights.end(), grid.samples.begin(), [](float w) {
            // Clamping first keeps the result within 16 bits: 1.5 is stored as 65535, and 0.5
            // gives 32767.5, which rounds to 32768.
            return static_cast<std::uint16_t>(std::lround(std::clamp(w, 0.0f, 1.0f) * 65535.0f));
        });
    return platform::write_beside_then_rename(path,
                                              [&](platform::file &out) { return exchange::write_png(out, grid); });
}

std::string load_mask(const std::string &path, std::uint32_t width, std::uint32_t height, std::vector<float> &weights)
{
    exchange::grid16 grid;
    try {
        platform::file in;
        if (std::string reason = platform::open_regular_file(path, in); !reason.empty())
            return reason;
        if (std::string reason = exchange::read_png(in, grid); !reason.empty())
            return reason;
    } catch (const std::bad_alloc &) {
        return "not enough memory";
    }
    if (grid.width != width || grid.height != height)
        return "the mask is " + std::to_string(grid.width) + " x " + std::to_string(grid.height) + ", the map " +
               std::to_string(width) + " x " + std::to_string(height);
    weights.resize(grid.samples.size());
    std::transform(grid.samples.begin(), grid.samples.end(), weights.begin(),
                   [](std::uint16_t v) { return float(v) / 65535.0f; });
    return {};
}

} // namespace terrainutil
