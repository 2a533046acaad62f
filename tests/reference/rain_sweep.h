#pragma once

#include "reference/brush.h"
#include "reference/neighbour.h"

namespace reference
{

inline void rain_erosion_sweep(terrainutil::heightfield &hf, float slough, float slough_width)
{
    const float w = (float)hf.width(), h = (float)hf.height();
    for (float x = 0.0f; x < w; x += 1.0f)
        for (float y = 0.0f; y < h; y += 1.0f) {
            lower(hf, x, y, slough, slough_width);
            platform::point q = getlowestpoint(hf, x, y);
            raise(hf, q.x, q.y, slough, slough_width);
        }
}

} // namespace reference
