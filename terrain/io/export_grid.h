#pragma once

#include <cstdint>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/io/export_options.h"

namespace terrainutil
{

// Heights row after row, sample (x, y) at x + width * y.
struct float_grid {
    std::uint32_t width = 0, height = 0;
    std::vector<float> heights;
};

// The samples an export writes. Without a size they are the terrain's own;
// a size of 2^k + 1 samples one period and its first row and column again, so
// the edges match; any other size samples one period with a cubic filter
// over the wrapping terrain. Integer positions copy their sample exactly.
// flip_y reverses the rows.
struct export_grid {
    float_grid samples;
    // Terrain samples per exported sample, across and down.
    double step_x = 1.0, step_y = 1.0;
    // Columns and rows of one period (the wrap), for filters that read across it.
    std::uint32_t period_x = 0, period_y = 0;
};

export_grid make_export_grid(const heightfield &hf, const export_options &options);

// The first and last (inclusive) of `side` samples that tile `index` of
// `count` covers: neighbours share their edge sample.
struct tile_span {
    std::uint32_t first, last;
};
tile_span tile_of(std::uint32_t side, std::uint32_t count, std::uint32_t index);

// The samples of columns x and rows y.
float_grid cut(const float_grid &grid, tile_span x, tile_span y);

} // namespace terrainutil
