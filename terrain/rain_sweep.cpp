#include "terrain/rain_sweep.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "terrain/ring_brush.h"

namespace terrainutil
{

namespace
{

using ring_brush::spokes;
using ring_brush::table_rings;

// The brush of one sweep with whole-number centres: its cell offsets and the
// change each ring makes, worked out once per sweep.
struct sweep_brush {
    int rings = 0;
    int reach = 0; // largest offset along either axis
    float change[table_rings] = {};
    std::ptrdiff_t delta[table_rings * spokes] = {}; // offsets as steps through the row-major grid
};

sweep_brush prepare(const heightfield &hf, float slough, float slough_width, int rings)
{
    const ring_brush::offset_table &t = ring_brush::offsets();
    sweep_brush b;
    b.rings = rings;
    for (int k = 0; k < rings; ++k) {
        b.change[k] = slough * (1.0f - ring_brush::ring_radius(k) / slough_width);
        for (int s = 0; s < spokes; ++s) {
            b.reach = std::max({b.reach, std::abs(t.dx[k][s]), std::abs(t.dy[k][s])});
            b.delta[k * spokes + s] = t.dx[k][s] + std::ptrdiff_t(hf.width()) * t.dy[k][s];
        }
    }
    return b;
}

// Every centre from `first` to `last` along this axis takes the integer offsets exactly.
bool exact_span(std::int32_t first, std::int32_t last, int rings, bool along_x)
{
    const ring_brush::offset_table &t = ring_brush::offsets();
    for (std::int32_t c = first; c <= last; ++c)
        if (!(along_x ? t.exact_x(c, rings) : t.exact_y(c, rings)))
            return false;
    return true;
}

// The neighbours in the order the search visits them, the first being the first candidate.
constexpr std::int32_t visit_dx[8] = {-1, 1, 1, -1, 0, 0, 1, -1};
constexpr std::int32_t visit_dy[8] = {-1, -1, 1, 1, -1, 1, 0, 0};

template <class Sign> inline void stroke_interior(float *centre, const sweep_brush &b, Sign sign)
{
    for (int k = 0; k < b.rings; ++k)
        for (int s = 0; s < spokes; ++s) {
            float &cell = centre[b.delta[k * spokes + s]];
            cell = sign(cell, b.change[k]);
        }
}

inline int lowest_interior(const float *centre, const std::ptrdiff_t (&step)[8])
{
    int best = 0;
    float best_height = centre[step[0]];
    for (int i = 1; i < 8; ++i) {
        const float h = centre[step[i]];
        const bool lower = h < best_height;
        best_height = lower ? h : best_height;
        best = lower ? i : best;
    }
    return best;
}

// Near the edges every address wraps; a centre the offsets do not fit takes
// the heightfield's own brush.
struct wrapped_grid {
    heightfield &hf;
    const sweep_brush &b;
    float slough, slough_width;
    std::uint32_t wm, hm;

    std::size_t at(std::int32_t x, std::int32_t y) const
    {
        return (std::uint32_t(x) & wm) + std::size_t(hf.width()) * (std::uint32_t(y) & hm);
    }

    template <class Sign> void stroke(std::int32_t x, std::int32_t y, Sign sign) const
    {
        const ring_brush::offset_table &t = ring_brush::offsets();
        float *d = hf.data();
        for (int k = 0; k < b.rings; ++k)
            for (int s = 0; s < spokes; ++s) {
                float &cell = d[at(x + t.dx[k][s], y + t.dy[k][s])];
                cell = sign(cell, b.change[k]);
            }
    }

    void visit(std::int32_t x, std::int32_t y) const
    {
        const ring_brush::offset_table &t = ring_brush::offsets();
        const int rings = b.rings;
        if (t.exact_x(x, rings) && t.exact_y(y, rings))
            stroke(x, y, [](float h, float c) { return h - c; });
        else
            hf.lower(float(x), float(y), slough, slough_width);
        const float *d = hf.data();
        int best = 0;
        float best_height = d[at(x + visit_dx[0], y + visit_dy[0])];
        for (int i = 1; i < 8; ++i) {
            const float h = d[at(x + visit_dx[i], y + visit_dy[i])];
            if (h < best_height) {
                best = i;
                best_height = h;
            }
        }
        const std::int32_t qx = x + visit_dx[best], qy = y + visit_dy[best];
        if (t.exact_x(qx, rings) && t.exact_y(qy, rings))
            stroke(qx, qy, [](float h, float c) { return h + c; });
        else
            hf.raise(float(qx), float(qy), slough, slough_width);
    }
};

void plain_sweep(heightfield &hf, float slough, float slough_width)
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

} // namespace

void rain_erosion_sweep(heightfield &hf, float slough, float slough_width)
{
    const int rings = ring_brush::ring_count(slough_width);
    if (rings < 0) {
        plain_sweep(hf, slough, slough_width);
        return;
    }
    hf.dirty = true;
    if (rings == 0)
        return; // the brush writes nothing, so the neighbour search has no effect

    const sweep_brush b = prepare(hf, slough, slough_width, rings);
    const wrapped_grid edge{hf, b, slough, slough_width, hf.width() - 1, hf.height() - 1};
    const std::int32_t w = std::int32_t(hf.width()), h = std::int32_t(hf.height());
    // Interior visits: the centre and its lowest neighbour take the offsets
    // exactly and their strokes stay inside the grid without wrapping.
    const std::int32_t margin = b.reach + 1;
    const bool interior =
        exact_span(margin - 1, w - margin, rings, true) && exact_span(margin - 1, h - margin, rings, false);
    const std::int32_t lo = interior ? margin : h, hi = interior ? h - 1 - margin : -1;
    std::ptrdiff_t step[8];
    for (int i = 0; i < 8; ++i)
        step[i] = visit_dx[i] + std::ptrdiff_t(w) * visit_dy[i];

    float *d = hf.data();
    for (std::int32_t x = 0; x < w; ++x) {
        if (x < margin || x > w - 1 - margin || lo > hi) {
            for (std::int32_t y = 0; y < h; ++y)
                edge.visit(x, y);
            continue;
        }
        for (std::int32_t y = 0; y < lo; ++y)
            edge.visit(x, y);
        for (std::int32_t y = lo; y <= hi; ++y) {
            float *centre = d + x + std::ptrdiff_t(w) * y;
            stroke_interior(centre, b, [](float v, float c) { return v - c; });
            stroke_interior(centre + step[lowest_interior(centre, step)], b, [](float v, float c) { return v + c; });
        }
        for (std::int32_t y = hi + 1; y < h; ++y)
            edge.visit(x, y);
    }
}

} // namespace terrainutil
