#pragma once

#include <functional>

#include "terrain/heightfield.h"

namespace terrainutil
{

// One sweep of rain erosion: column by column, each from the top, every sample
// is lowered by the brush and the material raised at its lowest neighbour,
// found on the terrain just lowered. `stop`, when given, is asked before each
// column and, for a brush too wide for the offset table, after every
// work_meter::default_interval brush cells: once it answers true the sweep
// ends there, part done.
// Throws not_enough_memory, with the heights untouched, when there is no room
// for the sweep's working copy of the map.
void rain_erosion_sweep(heightfield &hf, float slough, float slough_width, const std::function<bool()> &stop = {});

} // namespace terrainutil
