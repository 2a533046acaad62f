/*
 * Reads the width or height of hfMgr()'s heightfield afresh on every call, as a float.
 */
#include "terrain/tools/property_table.h"

#include "terrain/heightfield.h"

namespace terraintool
{

float map_size(map_side side)
{
    const terrainutil::heightfield *hf = hfMgr();
    return static_cast<float>(side == map_side::width ? hf->width() : hf->height());
}

} // namespace terraintool
