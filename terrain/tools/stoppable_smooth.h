#pragma once

#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"

namespace terraintool
{

// hf.smooth(x1, y1, x2, y2) in strips of columns, looking at `control`
// between strips and stopping once it asks to. The columns are visited in the
// same order with the same values as one call visits them, and a column
// depends only on the heights as they are when it is reached, so the result is
// bit for bit that of one call. A huge rectangle is so no longer one step that
// cannot be cancelled.
void smooth_unless_stopped(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2,
                           const run_control *control);

} // namespace terraintool
