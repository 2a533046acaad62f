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

// The samples an export writes (export_shape_for says how many). Without a
// size they are the terrain's own; a size of 2^k + 1 samples one period and its
// first row and column again, so the edges match; any other size samples one
// period with a cubic filter
// over the wrapping terrain. Integer positions copy their sample exactly.
// flip_y reverses the rows.
struct export_grid {
    float_grid samples;
    // Terrain samples per exported sample, across and down.
    double step_x = 1.0, step_y = 1.0;
    // Columns and rows of one period (the wrap), for filters that read across it.
    std::uint32_t period_x = 0, period_y = 0;
};

// The samples an export of a width x height terrain writes, and those of one
// period. Without a size they are the terrain's own. With N the longer side
// gets N and the shorter one follows the terrain's proportions: for N = 2^k + 1
// its period is in the same ratio, exact because both sides are powers of two
// (2048 x 1024 at 1025 gives 1025 x 513); for other N it is rounded to the
// nearest whole number. A period is at least one sample.
struct export_shape {
    std::uint32_t width, height, period_x, period_y;
};
export_shape export_shape_for(std::uint32_t width, std::uint32_t height, const export_options &options);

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
