#pragma once

#include <cstdint>

#include "platform/conversions.h"

// Geometry of the heightfield's ring brush, shared by the brush and the sweeps
// built on it. Ring k lies at r = 0.5 * (k + 1); its four spokes point along
// the angles 0, 1.74, 3.48 and 5.22 as the brush's float angle walk reaches them.
namespace terrainutil::ring_brush
{

constexpr int spokes = 4;
// Rings with precomputed integer offsets: radii below 32.5.
constexpr int table_rings = 64;
// Whole-number centres whose offsets are verified: every sample of the
// largest map and a brush's reach beyond its edges.
constexpr std::int32_t lowest_centre = -64;
constexpr std::int32_t highest_centre = 16384 + 64;

struct direction {
    double cos;
    double sin;
};

// cos and sin of each spoke angle, taken in double as the brush takes them.
const direction *directions();

inline float ring_radius(int k)
{
    return 0.5f * static_cast<float>(k + 1);
}

// The rings a brush of this radius draws, or -1 when that is more than table_rings.
inline int ring_count(float radius)
{
    if (!(radius >= 0.5f))
        return 0;
    if (!(radius < 0.5f * (table_rings + 1)))
        return -1;
    return static_cast<int>(2.0f * radius);
}

// Integer cell offsets of every spoke, and for each whole-number centre how
// many leading rings they address exactly as the float path does.
struct offset_table {
    std::int32_t dx[table_rings][spokes];
    std::int32_t dy[table_rings][spokes];
    std::uint8_t exact_rings_x[highest_centre - lowest_centre + 1];
    std::uint8_t exact_rings_y[highest_centre - lowest_centre + 1];

    // True, with the centre as an integer, when c is a whole number whose
    // first `rings` rings the integer offsets address exactly along x (or y).
    bool exact_x(float c, int rings, std::int32_t &ci) const { return exact(c, rings, exact_rings_x, ci); }
    bool exact_y(float c, int rings, std::int32_t &ci) const { return exact(c, rings, exact_rings_y, ci); }
    bool exact_x(std::int32_t c, int rings) const { return exact(c, rings, exact_rings_x); }
    bool exact_y(std::int32_t c, int rings) const { return exact(c, rings, exact_rings_y); }

  private:
    static bool exact(std::int32_t c, int rings, const std::uint8_t *table)
    {
        return c >= lowest_centre && c <= highest_centre && table[c - lowest_centre] >= rings;
    }
    static bool exact(float c, int rings, const std::uint8_t *table, std::int32_t &ci)
    {
        if (!(c >= float(lowest_centre) && c <= float(highest_centre)))
            return false;
        ci = static_cast<std::int32_t>(c);
        return static_cast<float>(ci) == c && table[ci - lowest_centre] >= rings;
    }
};

// Built once, on first use.
const offset_table &offsets();

// One brush stroke, spoke after spoke of ring after ring, each as
// cell = op(cell, amount * fall-off). `cell(column, row)` gives the sample
// that the truncated coordinates address (it does the wrapping).

// A whole-number centre whose integer offsets hold for all `rings` rings.
template <class Cell, class Op>
void stroke_cells(std::int32_t xi, std::int32_t yi, float amount, float radius, int rings, Cell cell, Op op)
{
    const offset_table &t = offsets();
    for (int k = 0; k < rings; ++k) {
        const float change = amount * (1.0f - ring_radius(k) / radius);
        for (int s = 0; s < spokes; ++s) {
            float &c = cell(xi + t.dx[k][s], yi + t.dy[k][s]);
            c = op(c, change);
        }
    }
}

// The stop of a stroke that is never cut short.
struct never_stop {
    constexpr bool operator()(int) const { return false; }
};

// Any centre: the float arithmetic of the brush with the spoke directions
// taken once. Past 2^23 the ring step is lost; the loop stops there rather
// than redraw one ring for ever. `stop(cells)` is asked before each ring with
// the cells it is about to change; once it answers true the stroke ends there.
template <class Cell, class Op, class Stop = never_stop>
void stroke_spokes(float x, float y, float amount, float radius, Cell cell, Op op, Stop stop = {})
{
    const direction *dir = directions();
    for (float r = 0.5f; r <= radius;) {
        if (stop(spokes))
            return;
        const float change = amount * (1.0f - r / radius);
        for (int s = 0; s < spokes; ++s) {
            const float px = static_cast<float>(static_cast<double>(x) + static_cast<double>(r) * dir[s].cos);
            const float py = static_cast<float>(static_cast<double>(y) + static_cast<double>(r) * dir[s].sin);
            float &c = cell(platform::to_i32(px), platform::to_i32(py));
            c = op(c, change);
        }
        if (r + 0.5f == r)
            break;
        r = r + 0.5f;
    }
}

// Brushes of at most table_rings rings are short, so only the float path asks `stop`.
template <class Cell, class Op, class Stop = never_stop>
void stroke(float x, float y, float amount, float radius, Cell cell, Op op, Stop stop = {})
{
    const int rings = ring_count(radius);
    if (rings == 0)
        return;
    std::int32_t xi, yi;
    const offset_table &t = offsets();
    if (rings > 0 && t.exact_x(x, rings, xi) && t.exact_y(y, rings, yi))
        stroke_cells(xi, yi, amount, radius, rings, cell, op);
    else
        stroke_spokes(x, y, amount, radius, cell, op, stop);
}

} // namespace terrainutil::ring_brush
