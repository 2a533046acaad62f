#include "terrain/rain_sweep.h"

namespace terrainutil
{

void rain_erosion_sweep(heightfield &hf, float slough, float slough_width)
{
    const float w = static_cast<float>(hf.width());
    const float h = static_cast<float>(hf.height());
    for (float x = 0.0f; x < w; x += 1.0f)
        for (float y = 0.0f; y < h; y += 1.0f) {
            hf.lower(x, y, slough, slough_width);
            platform::point q = hf.getlowestpoint(x, y);
            hf.raise(q.x, q.y, slough, slough_width);
        }
}

} // namespace terrainutil
