#pragma once

#include <cmath>

#include "reference/addressing.h"

namespace reference
{

enum class brush_op { raise, lower, merge };

// Four spokes per ring, sin and cos taken for every spoke. The angle passes
// through a volatile so that they are the C library's, called as the brush
// reads, not values the compiler worked out. The ring loop ends where adding
// 0.5 no longer moves r, as the heightfield's does.
inline void brush(terrainutil::heightfield &hf, brush_op op, float x, float y, float amount, float radius)
{
    for (float r = 0.5f; r <= radius;) {
        float f = 1.0f - r / radius;
        for (float a = 0.0f; (double)a < 6.283185307179586; a = (float)((double)a + 1.74)) {
            volatile float opaque = a;
            const double angle = opaque;
            float px = (float)((double)x + (double)r * std::cos(angle));
            float py = (float)((double)y + (double)r * std::sin(angle));
            float h = heightat(hf, px, py);
            float &sample = hf.data()[cell(hf, px, py)];
            if (op == brush_op::raise)
                sample = h + amount * f;
            else if (op == brush_op::lower)
                sample = h - amount * f;
            else
                sample = (h + amount * f) * 0.5f;
        }
        float next = r + 0.5f;
        if (next == r)
            break;
        r = next;
    }
    if (op != brush_op::merge)
        hf.dirty = true;
}

inline void raise(terrainutil::heightfield &hf, float x, float y, float amount, float radius)
{
    brush(hf, brush_op::raise, x, y, amount, radius);
}

inline void lower(terrainutil::heightfield &hf, float x, float y, float amount, float radius)
{
    brush(hf, brush_op::lower, x, y, amount, radius);
}

inline void merge(terrainutil::heightfield &hf, float x, float y, float amount, float radius)
{
    brush(hf, brush_op::merge, x, y, amount, radius);
}

} // namespace reference
