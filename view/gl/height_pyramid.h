#pragma once

#include <cstdint>
#include <vector>

#include "terrain/heightfield.h"

namespace v_gui
{

struct height_level {
    std::uint32_t width, height;
    std::vector<float> heights;
};

// The heights as the 3D view's texture holds them. Level 0 is every
// `spacing`-th sample, so that a big map's texture stays small; level k holds
// the highest sample of the block of 2^k texels a side centred on each
// multiple of 2^k, so that a vertex of a coarse grid reads one texel and a
// far summit keeps its height.
struct height_pyramid {
    std::uint32_t spacing = 1;
    std::vector<height_level> levels;
};

// Spacing 1 up to `max_side` samples a side, the next power of two beyond.
height_pyramid build_height_pyramid(const terrainutil::heightfield &hf, std::uint32_t max_side);

struct height_range {
    float lowest, highest;
};

// The square patches of `patch_side` samples, row by row: the heights of the
// patch itself, and those of it and its eight neighbours (across the wrap),
// which bound every height its grid reads at any level.
struct patch_bounds {
    height_range own, reach;
};
std::vector<patch_bounds> bound_patches(const terrainutil::heightfield &hf, std::uint32_t patch_side);

} // namespace v_gui
