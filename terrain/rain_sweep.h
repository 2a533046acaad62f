#pragma once

#include "terrain/heightfield.h"

namespace terrainutil
{

// One sweep of rain erosion: column by column, each from the top, every sample
// is lowered by the brush and the material raised at its lowest neighbour,
// found on the terrain just lowered.
void rain_erosion_sweep(heightfield &hf, float slough, float slough_width);

} // namespace terrainutil
