#pragma once

#include "reference/addressing.h"

namespace reference
{

// The candidate starts at (x - 1, y - 1); the other seven replace it only when
// strictly better, in this order.
template <class Better> platform::point neighbour(const terrainutil::heightfield &hf, float x, float y, Better better)
{
    platform::point best{x - 1.0f, y - 1.0f};
    const platform::point visits[] = {{x + 1.0f, y - 1.0f}, {x + 1.0f, y + 1.0f}, {x - 1.0f, y + 1.0f}, {x, y - 1.0f},
                                      {x, y + 1.0f},        {x + 1.0f, y},        {x - 1.0f, y}};
    for (const platform::point &p : visits)
        if (better(heightat(hf, p.x, p.y), heightat(hf, best.x, best.y)))
            best = p;
    return best;
}

inline platform::point getlowestpoint(const terrainutil::heightfield &hf, float x, float y)
{
    return neighbour(hf, x, y, [](float h, float best) { return h < best; });
}

inline platform::point gethighestpoint(const terrainutil::heightfield &hf, float x, float y)
{
    return neighbour(hf, x, y, [](float h, float best) { return h > best; });
}

} // namespace reference
