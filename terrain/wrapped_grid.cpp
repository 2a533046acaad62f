#include "terrain/wrapped_grid.h"

#include <algorithm>

namespace terrainutil
{

namespace
{

// Enough bands to keep every core busy to the end, few enough that handing
// them out costs nothing.
constexpr std::uint32_t band_rows = 8;

} // namespace

void for_each_row_band(platform::worker_pool &workers, std::uint32_t height,
                       const std::function<void(std::uint32_t, std::uint32_t)> &rows)
{
    const std::uint32_t bands = (height + band_rows - 1) / band_rows;
    workers.for_each(bands, [&](std::size_t band) {
        const auto first = std::uint32_t(band) * band_rows;
        rows(first, std::min(height, first + band_rows));
    });
}

} // namespace terrainutil
