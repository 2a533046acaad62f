#pragma once

#include <cstddef>
#include <cstdint>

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

} // namespace terrainutil
