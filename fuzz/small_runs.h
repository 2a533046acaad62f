#pragma once

#include <string>

#include "script/script_object.h"
#include "terrain/sculpt/brush.h"

// Before a tool `object` is applied: shrinks the parameters that only make a
// run long (iteration and droplet counts, brush radii, walk lengths and seed
// spacings, peak sizes and rectangle sides). Values the tool refuses are left
// alone, so every refusal stays reachable. Anything else is left as it is.
void keep_run_small(terrainscript::script_object *object);

// How many samples a line that paints with `brush` along the points in
// `args` (stroke, mask-paint, mask-erase) visits; 0 for a line the commands
// refuse themselves.
double brush_samples(const terrainutil::brush &brush, const std::string &args);
