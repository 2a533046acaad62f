#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "reference/brush.h"
#include "reference/neighbour.h"

namespace reference
{

inline void rain_visit(terrainutil::heightfield &hf, float x, float y, float slough, float slough_width)
{
    lower(hf, x, y, slough, slough_width);
    platform::point q = getlowestpoint(hf, x, y);
    raise(hf, q.x, q.y, slough, slough_width);
}

inline void rain_erosion_sweep(terrainutil::heightfield &hf, float slough, float slough_width)
{
    const float w = (float)hf.width(), h = (float)hf.height();
    for (float x = 0.0f; x < w; x += 1.0f)
        for (float y = 0.0f; y < h; y += 1.0f)
            rain_visit(hf, x, y, slough, slough_width);
}

// The tiled order on one thread: tiles of side T (64, or the smallest power
// of two above 2R + 1, R = floor(slough-width) + 2), the phases (0,0), (1,0),
// (0,1), (1,1), in each the tiles of that parity with tx ascending and for
// each tx ty ascending, in each tile x ascending and for each x y ascending.
// Without an even number of tiles across and down: the sequential sweep.
inline void rain_erosion_sweep_tiled(terrainutil::heightfield &hf, float slough, float slough_width)
{
    const std::uint32_t w = hf.width(), h = hf.height();
    std::uint32_t side = 0;
    if (slough_width < float(std::min(w, h))) {
        const long reach = std::max(0L, long(std::floor(slough_width)) + 2);
        side = 64;
        while (side <= std::uint32_t(2 * reach + 1))
            side *= 2;
        if (w % side != 0 || (w / side) % 2 != 0 || h % side != 0 || (h / side) % 2 != 0)
            side = 0;
    }
    if (side == 0) {
        rain_erosion_sweep(hf, slough, slough_width);
        return;
    }
    const int phases[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const auto &phase : phases)
        for (std::uint32_t tx = phase[0]; tx < w / side; tx += 2)
            for (std::uint32_t ty = phase[1]; ty < h / side; ty += 2)
                for (std::uint32_t x = tx * side; x < (tx + 1) * side; ++x)
                    for (std::uint32_t y = ty * side; y < (ty + 1) * side; ++y)
                        rain_visit(hf, float(x), float(y), slough, slough_width);
}

} // namespace reference
