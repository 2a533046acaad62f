#pragma once

#include <cstdint>

#include "terrain/heightfield.h"

namespace terrainutil
{

enum class brush_mode { raise, lower, smooth, flatten, erode };

// One dab: every sample whose whole-number position lies closer than
// `radius` to the centre, wrapping at the edges, takes `strength` times the
// fall-off at its distance.
struct dab_settings {
    brush_mode mode = brush_mode::raise;
    float radius = 24.0f;
    float strength = 0.5f;
    float hardness = 0.5f;
    float flatten_to = 0.0f; // the height flatten pulls towards
};

// 1 out to hardness * radius, then a smooth fade to 0 at the radius.
float dab_falloff(float distance, float radius, float hardness);

// How far from the centre an erode visit's own brush reaches: visits are made
// only where all of it stays inside the dab.
inline constexpr float erode_visit_reach = 3.0f;
// The rain-erosion visit's brush width.
inline constexpr float erode_visit_width = 1.5f;

// The samples a dab at (cx, cy) may change: whole-number columns and rows,
// inclusive, before wrapping.
struct sample_box {
    std::int32_t left, top, right, bottom;
};
sample_box dab_box(float cx, float cy, float radius);

void apply_dab(heightfield &hf, float cx, float cy, const dab_settings &dab);

} // namespace terrainutil
