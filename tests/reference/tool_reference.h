/*
 * Drives the kernels through whole tool runs. Straight fault walks build the collagen and peak
 * terrain, recursive midpoint displacement serves fractal ridges and areas, and most runs end by
 * smoothing what they touched. Random choices come from the process-wide random() sequence, so the
 * number and order of draws are part of the result. Peak and area runs seed it themselves;
 * collagen and fractal ridge runs continue from the caller's state.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/conversions.h"
#include "reference/brush.h"
#include "reference/neighbour.h"
#include "reference/rain_sweep.h"
#include "reference/region.h"
#include "reference/smooth.h"

// Plain versions of the seven tools' runs, step by step as they read, built on
// the plain heightfield kernels. Status messages are left out.
namespace reference
{

inline void fault_walk(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2, float amount, float radius)
{
    // A vertical line has no x step to follow, and the divisions by dx below would fail.
    if (x1 == x2)
        return;
    float dx = x2 - x1;
    float s = dx / std::fabs(dx);
    float m = (y2 - y1) / dx;
    float cx = x1, cy = y1;
    for (;;) {
        // Tested before the brush is applied, so x from 0 to 3 raises at 0, 1 and 2 but not at the
        // end point.
        bool finished = x1 < x2 ? cx >= x2 : cx <= x2;
        if (finished)
            return;
        raise(hf, cx, cy, amount, radius);
        cx = cx + s;
        cy = cy + m;
    }
}

inline void collagen_build(terrainutil::heightfield &hf, int num_iterations, float ridge_width, float ridge_height)
{
    for (int i = 0; i < num_iterations; ++i) {
        // Each draw is its own statement, which fixes the order x1, y1, x2, y2; inside one call's
        // arguments it would be unspecified.
        float x1 = (float)(random() % (2 * hf.width()));
        float y1 = (float)(random() % (2 * hf.height()));
        float x2 = (float)(random() % (2 * hf.width()));
        float y2 = (float)(random() % (2 * hf.height()));
        fault_walk(hf, x1, y1, x2, y2, ridge_height, ridge_width);
    }
    smooth(hf, 0.0f, 0.0f, (float)hf.width(), (float)hf.height());
}

struct peak_params {
    int num_iterations;
    float ridge_width;
    float ridge_height;
    float peak_size;
    float start_x;
    float start_y;
};

inline void peak_build(terrainutil::heightfield &hf, const peak_params &p, unsigned seed)
{
    srandom(seed);
    for (int i = 0; i < p.num_iterations; ++i) {
        long d = random() % 360;
        // A whole distance from 0 to peak_size - 1; peak_size must convert to a nonzero integer or
        // the remainder divides by zero.
        unsigned long t = (unsigned long)random() % (std::uint32_t)platform::to_i32(p.peak_size);
        float xe = (float)((double)p.start_x + (double)t * std::cos((double)d * 0.017453292519943295));
        float ye = (float)((double)p.start_y + (double)t * std::sin((double)d * 0.017453292519943295));
        // Keeps a zero distance from being an empty walk: from 100, x2 lands one float step higher
        // and the walk raises once. From 256 up the addition rounds away and fault_walk returns at
        // once.
        float x2 = (float)((double)xe + 0.00001);
        float y2 = (float)((double)ye + 0.00001);
        fault_walk(hf, p.start_x, p.start_y, x2, y2, p.ridge_height, p.ridge_width);
    }
    smooth(hf, p.start_x - p.peak_size, p.start_y - p.peak_size, p.start_x + p.peak_size, p.start_y + p.peak_size);
}

// Sets the edge midpoints to the mean of their corners, lifts the centre by a random amount, then
// may descend into the quadrants, which read the heights just written.
inline void fractilize(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2, float change, float rate)
{
    float mx = x1 + (x2 - x1) * 0.5f;
    float my = y1 + (y2 - y1) * 0.5f;
    hf.data()[cell(hf, x1, my)] = (heightat(hf, x1, y1) + heightat(hf, x1, y2)) * 0.5f;
    hf.data()[cell(hf, x2, my)] = (heightat(hf, x2, y1) + heightat(hf, x2, y2)) * 0.5f;
    hf.data()[cell(hf, mx, y1)] = (heightat(hf, x1, y1) + heightat(hf, x2, y1)) * 0.5f;
    hf.data()[cell(hf, mx, y2)] = (heightat(hf, x1, y2) + heightat(hf, x2, y2)) * 0.5f;
    long b = random();
    std::int32_t n = platform::to_i32(change);
    // A change of 5 gives 0 to 4. Zero is handled apart to avoid a zero divisor, but b is drawn
    // regardless, so the sequence advances equally.
    unsigned long amount = n == 0 ? 0 : (unsigned long)b % (std::uint32_t)n;
    raise(hf, mx, my, (float)amount, 1.0f);
    float d1 = std::sqrt(x1 * x1 + y1 * y1);
    float d2 = std::sqrt(x2 * x2 + y2 * y2);
    // Compares the corners' distances from the origin, not the side length: from (0, 0) a side of
    // 2 gives 2.83 and splits, a side of 1 gives 1.41 and stops.
    if (d2 - d1 > 2.0f) {
        change = change * rate;
        // Passes for 26 to 99, so 74 in 100 quadrants are entered. Each quadrant finishes its own
        // draws before the next is decided, so their order matters.
        if (random() % 100 > 25)
            fractilize(hf, x1, y1, mx, my, change, rate);
        if (random() % 100 > 25)
            fractilize(hf, x1, my, mx, y2, change, rate);
        if (random() % 100 > 25)
            fractilize(hf, mx, y1, x2, my, change, rate);
        if (random() % 100 > 25)
            fractilize(hf, mx, my, x2, y2, change, rate);
    }
}

enum class ridge_kind { erode, deposit, fractal };

struct ridge_params {
    float length;
    float depth;
    float start_x;
    float start_y;
    float end_x;
    float end_y;
    // The fraction of the line between starts: 0.25 gives five, at 0, 0.25, 0.5, 0.75 and 1. It
    // must be large enough to advance t, or the run never ends.
    float percent;
    float maximum_change = 0.0f;
    float rate_of_change = 0.0f;
};

inline void ridge_run(terrainutil::heightfield &hf, ridge_kind kind, const ridge_params &p)
{
    float dx = p.end_x - p.start_x;
    float dy = p.end_y - p.start_y;
    float t = 0.0f;
    do {
        float r = 1.0f;
        platform::point at{p.start_x + t * dx, p.start_y + t * dy};
        region walked;
        // Length counts in steps of 0.1, so a length of 1 takes about ten steps, while the brush
        // width r grows from 1 at the same pace.
        for (float k = 0.0f; k < p.length; k = (float)((double)k + 0.1)) {
            float h = r * 0.5f;
            if (kind == ridge_kind::erode)
                lower(hf, at.x, at.y, p.depth, r);
            else if (kind == ridge_kind::deposit)
                raise(hf, at.x, at.y, p.depth, r);
            else
                fractilize(hf, at.x - h, at.y - h, at.x + h, at.y + h, p.maximum_change, p.rate_of_change);
            // Recorded before r and the position change, so the rectangle covers the spot just
            // worked on.
            walked.include({at.x - h, at.y - h, at.x + h, at.y + h});
            r = (float)((double)r + 0.1);
            // The centre is no candidate, so the walk moves on even from a peak or a pit.
            at = kind == ridge_kind::erode ? gethighestpoint(hf, at.x, at.y) : getlowestpoint(hf, at.x, at.y);
        }
        // Smoothing waits for the walk to end so that it cannot steer it; the next start does see
        // the smoothed heights.
        smoothregion(hf, walked);
        t = t + p.percent;
    } while (t <= 1.0f);
}

inline void rain_erode(terrainutil::heightfield &hf, int num_iterations, float slough, float slough_width)
{
    for (int i = 0; i < num_iterations; ++i)
        rain_erosion_sweep(hf, slough, slough_width);
}

struct fractal_area {
    float start_x;
    float start_y;
    float end_x;
    float end_y;
    float maximum_change;
    float rate_of_change;
};

inline void fractalize(terrainutil::heightfield &hf, const fractal_area &a, unsigned seed)
{
    srandom(seed);
    // Both extents must convert to nonzero, as they are divisors below; an extent of 10 gives
    // offsets 0 to 9.
    std::int32_t wx = platform::to_i32(a.end_x - a.start_x);
    std::int32_t wy = platform::to_i32(a.end_y - a.start_y);
    for (int i = 0; i < 8; ++i) {
        float xa = a.start_x + (float)(random() % (long)wx);
        float xb = a.start_x + (float)(random() % (long)wx);
        float ya = a.start_y + (float)(random() % (long)wy);
        float yb = a.start_y + (float)(random() % (long)wy);
        // Ordered corners keep the far one second, as the stopping test in fractilize subtracts
        // the first corner's distance from the second's.
        float x1 = xa < xb ? xa : xb, x2 = xa < xb ? xb : xa;
        float y1 = ya < yb ? ya : yb, y2 = ya < yb ? yb : ya;
        fractilize(hf, x1, y1, x2, y2, a.maximum_change, a.rate_of_change);
    }
    for (int pass = 0; pass < 2; ++pass)
        smooth(hf, a.start_x - 3.0f, a.start_y - 3.0f, a.end_x + 3.0f, a.end_y + 3.0f);
}

} // namespace reference
