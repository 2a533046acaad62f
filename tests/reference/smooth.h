/*
 * Replaces samples by the mean of their 3 x 3 neighbourhood, over a full rectangle or over the
 * points of a region. Both forms share one walk that steps by 1 from a possibly fractional corner,
 * bounds included, and both set the dirty flag even if nothing was visited.
 */
#pragma once

#include "reference/addressing.h"
#include "reference/region.h"

namespace reference
{

inline void smooth_at(terrainutil::heightfield &hf, float x, float y)
{
    float s = 0.0f;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            s += heightat(hf, x + (float)i, y + (float)j);
    // Stored at once, so later visits average samples already smoothed and the visiting order
    // shapes the result.
    hf.data()[cell(hf, x, y)] = (float)((double)s / 9.0);
}

// In place, column by column; a loop ends where adding 1 no longer moves it.
template <class Visit> void walk(float x1, float y1, float x2, float y2, Visit visit)
{
    for (float x = x1; x <= x2;) {
        for (float y = y1; y <= y2;) {
            visit(x, y);
            if (y + 1.0f == y)
                break;
            y += 1.0f;
        }
        if (x + 1.0f == x)
            break;
        x += 1.0f;
    }
}

inline void smooth(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2)
{
    walk(x1, y1, x2, y2, [&](float x, float y) { smooth_at(hf, x, y); });
    hf.dirty = true;
}

inline void smoothregion(terrainutil::heightfield &hf, const region &rg)
{
    platform::rect f = rg.frame();
    walk(f.left, f.top, f.right, f.bottom, [&](float x, float y) {
        if (rg.contains({x, y}))
            smooth_at(hf, x, y);
    });
    hf.dirty = true;
}

} // namespace reference
