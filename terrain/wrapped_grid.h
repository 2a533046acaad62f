#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/worker_pool.h"

namespace terrainutil
{

// Row-major cells of a map whose sides are powers of two, wrapping on both
// axes as the heightfield does.
struct wrapped_grid {
    std::uint32_t width, height;

    std::size_t size() const { return std::size_t(width) * height; }
    std::size_t at(std::int64_t x, std::int64_t y) const
    {
        return (std::uint64_t(x) & (width - 1)) + std::size_t(width) * (std::uint64_t(y) & (height - 1));
    }
};

// Calls rows(first, end) for bands of rows that together cover [0, height),
// the bands on `workers` at once. Every row of a band must be written from
// fields no band writes, so the result is the same for any number of workers.
void for_each_row_band(platform::worker_pool &workers, std::uint32_t height,
                       const std::function<void(std::uint32_t, std::uint32_t)> &rows);

} // namespace terrainutil
