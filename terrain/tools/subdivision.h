#pragma once

#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"

namespace terraintool
{

// Within +-2^21 the rounding of the corner distances stays below 0.45 and a
// halved side shrinks by at least a quarter sample, so the recursion ends
// after about log2(side) levels. Further out a halved square can round back to
// itself and still pass the size test, and the recursion need not end.
inline constexpr float subdivision_limit = 2097152.0f;

// Recursive midpoint subdivision of the rectangle (x1, y1)-(x2, y2): averages
// the edge midpoints, adds a random bump of up to `change` at the centre and
// recurses at random into the quarters with change * rate_of_change.
// The caller keeps every coordinate finite and within +-subdivision_limit.
// Once `control` asks to stop, every call still to come returns at once.
void fractilize(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2, float change,
                float rate_of_change, const run_control *control = nullptr);

} // namespace terraintool
