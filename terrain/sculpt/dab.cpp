/*
 * Applies one round dab to the heightfield, wrapping at the map's edges. The dab's bounding box is
 * walked row by row, samples outside the circle are dropped, and the rest are changed by strength
 * times a fall-off of their distance. Coordinates stay unwrapped until a height is addressed, so
 * distances remain right across an edge. Smoothing takes its averages before it writes, whereas
 * erosion reads what its earlier visits left.
 */
#include "terrain/sculpt/dab.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace terrainutil
{

namespace
{

std::uint32_t wrap(std::int32_t v, std::uint32_t size)
{
    // The mask wraps correctly only when size is a power of two. Negative positions work as well:
    // with size 256, -1 becomes 255.
    return static_cast<std::uint32_t>(v) & (size - 1);
}

// s pulled towards `to` by strength times the fall-off, never overshooting;
// a full pull lands exactly on `to`.
float pulled(float s, float to, float weight)
{
    const float a = std::clamp(weight, 0.0f, 1.0f);
    // The formula alone can miss `to` through rounding: from 1e8 towards 1 the float difference is
    // -1e8, and the sum would be 0.
    return a == 1.0f ? to : s + (to - s) * a;
}

template <class Visit> void each_sample(const sample_box &box, float cx, float cy, float radius, Visit visit)
{
    const float r2 = radius * radius;
    for (std::int32_t y = box.top; y <= box.bottom; ++y) {
        const float dy = static_cast<float>(y) - cy;
        for (std::int32_t x = box.left; x <= box.right; ++x) {
            const float dx = static_cast<float>(x) - cx;
            const float d2 = dx * dx + dy * dy;
            // The test is strict, so a sample exactly on the radius is skipped although the box
            // includes it; the root is taken only for samples inside.
            if (d2 < r2)
                visit(x, y, std::sqrt(d2));
        }
    }
}

// The 3x3 means of the box from the heights before the dab, so that the
// order of the visits does not matter.
std::vector<float> box_means(const heightfield &hf, const sample_box &box)
{
    const std::int32_t columns = box.right - box.left + 1;
    std::vector<float> means;
    // Means are stored row after row from the box's top left corner, the layout by which apply_dab
    // indexes them. A box that holds no whole-number column or row gives an empty vector.
    means.reserve(std::size_t(columns) * std::size_t(box.bottom - box.top + 1));
    const float *d = hf.data();
    const std::uint32_t w = hf.width(), h = hf.height();
    for (std::int32_t y = box.top; y <= box.bottom; ++y)
        for (std::int32_t x = box.left; x <= box.right; ++x) {
            float s = 0.0f;
            for (std::int32_t i = -1; i <= 1; ++i)
                for (std::int32_t j = -1; j <= 1; ++j)
                    s += d[wrap(x + i, w) + std::size_t(w) * wrap(y + j, h)];
            means.push_back(static_cast<float>(static_cast<double>(s) / 9.0));
        }
    return means;
}

} // namespace

float dab_falloff(float distance, float radius, float hardness)
{
    // Also catches a zero radius before the division below.
    if (!(distance < radius))
        return 0.0f;
    const float t = distance / radius;
    const float k = std::clamp(hardness, 0.0f, 1.0f);
    if (t <= k)
        return 1.0f;
    // k is below 1 here, since at k = 1 every t has already returned, so the divisor is not zero.
    // With radius 24, hardness 0.5 and distance 18, t is 0.75, u is 0.5 and the result is 0.5.
    const float u = (t - k) / (1.0f - k);
    return 1.0f - u * u * (3.0f - 2.0f * u);
}

sample_box dab_box(float cx, float cy, float radius)
{
    // Rounding inwards keeps only whole positions within reach: centre 10.5 with radius 2 spans 9
    // to 12. The casts need finite bounds that fit 32 bits.
    return {static_cast<std::int32_t>(std::ceil(cx - radius)), static_cast<std::int32_t>(std::ceil(cy - radius)),
            static_cast<std::int32_t>(std::floor(cx + radius)), static_cast<std::int32_t>(std::floor(cy + radius))};
}

void apply_dab(heightfield &hf, float cx, float cy, const dab_settings &dab)
{
    const sample_box box = dab_box(cx, cy, dab.radius);
    float *d = hf.data();
    const std::uint32_t w = hf.width(), h = hf.height();
    auto at = [&](std::int32_t x, std::int32_t y) -> float & { return d[wrap(x, w) + std::size_t(w) * wrap(y, h)]; };
    const float radius = dab.radius, strength = dab.strength, hardness = dab.hardness;
    switch (dab.mode) {
    case brush_mode::raise:
        each_sample(box, cx, cy, radius, [&](std::int32_t x, std::int32_t y, float r) {
            at(x, y) += strength * dab_falloff(r, radius, hardness);
        });
        break;
    case brush_mode::lower:
        each_sample(box, cx, cy, radius, [&](std::int32_t x, std::int32_t y, float r) {
            at(x, y) -= strength * dab_falloff(r, radius, hardness);
        });
        break;
    case brush_mode::flatten:
        each_sample(box, cx, cy, radius, [&](std::int32_t x, std::int32_t y, float r) {
            float &s = at(x, y);
            // The weight is clamped in pulled, so a strength above 1 widens the area that lands
            // fully on the target, and a negative one changes nothing.
            s = pulled(s, dab.flatten_to, strength * dab_falloff(r, radius, hardness));
        });
        break;
    case brush_mode::smooth: {
        const std::vector<float> means = box_means(hf, box);
        const std::size_t columns = std::size_t(box.right - box.left + 1);
        each_sample(box, cx, cy, radius, [&](std::int32_t x, std::int32_t y, float r) {
            float &s = at(x, y);
            const float m = means[std::size_t(x - box.left) + columns * std::size_t(y - box.top)];
            s = pulled(s, m, strength * dab_falloff(r, radius, hardness));
        });
        break;
    }
    case brush_mode::erode:
        each_sample(box, cx, cy, radius, [&](std::int32_t x, std::int32_t y, float r) {
            // A dab of radius 24 erodes only at distances below 21, and one of radius 3 or less
            // makes no visit.
            if (!(r + erode_visit_reach < radius))
                return;
            const float slough = strength * dab_falloff(r, radius, hardness);
            hf.lower(float(x), float(y), slough, erode_visit_width);
            // The search must follow the lowering, because the lowered ground decides where the
            // same amount is raised. Each visit sees the results of those before it, so the
            // row-by-row order is part of the outcome.
            const platform::point q = hf.getlowestpoint(float(x), float(y));
            hf.raise(q.x, q.y, slough, erode_visit_width);
        });
        break;
    }
    hf.dirty = true;
}

} // namespace terrainutil
