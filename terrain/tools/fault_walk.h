#pragma once

#include <cstdint>

#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"

namespace terraintool
{

// Strokes of the ring brush one column apart from (x1, y1) towards (x2, y2),
// never at the end point itself; nothing when the two x values are equal.
// The caller keeps every x the walk passes inside +-step_limit. Stops between
// strokes once `control` asks to, and inside the long strokes of a wide brush.
void fault_walk(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2, float amount, float radius,
                const run_control *control = nullptr);

// Sets progress to i/n and posts it when the whole part of 100 i/n is even.
void report_fault_progress(float &progress, std::int32_t i, std::int32_t n);

} // namespace terraintool
