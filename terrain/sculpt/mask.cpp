#include "terrain/sculpt/mask.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "terrain/sculpt/dab.h"
#include "terrain/tools/property_ranges.h"

namespace terrainutil
{

namespace
{

const std::vector<const char *> &sources()
{
    static const std::vector<const char *> names{"none", "painted", "height", "slope"};
    return names;
}

std::uint32_t wrap(std::int64_t v, std::uint32_t size)
{
    return static_cast<std::uint32_t>(v) & (size - 1);
}

// The steepest slope at a sample from its four neighbours, in degrees.
float slope_degrees(const float *h, std::uint32_t w, std::uint32_t hh, std::uint32_t x, std::uint32_t y)
{
    const auto at = [&](std::int64_t cx, std::int64_t cy) { return h[wrap(cx, w) + std::size_t(w) * wrap(cy, hh)]; };
    const double gx = (double(at(x + 1, y)) - double(at(std::int64_t(x) - 1, y))) * 0.5;
    const double gy = (double(at(x, y + 1)) - double(at(x, std::int64_t(y) - 1))) * 0.5;
    return static_cast<float>(std::atan(std::sqrt(gx * gx + gy * gy)) * 57.29577951308232);
}

} // namespace

const terraintool::property_table<mask> &mask::properties()
{
    using object = mask;
    static const terraintool::property_table<object> table{
        {
            {"source", &object::source, "none", sources()},
            {"low", &object::low, 0.0f},
            {"high", &object::high, 1023.0f},
            {"softness", &object::softness, 0.0f},
            {"invert", &object::invert, false},
        },
        {
            // Heights and slopes in degrees alike.
            terraintool::slider_row(&object::low, -200000, 200000, 0.01f),
            terraintool::slider_row(&object::high, -200000, 200000, 0.01f),
            terraintool::slider_row(&object::softness, 0, 100000, 0.01f),
        },
    };
    return table;
}

mask::mask()
{
    properties().create(*this);
}

void mask::properties_changed()
{
    properties().read(*this);
    ++revision_;
}

bool mask::active() const
{
    return source != "none";
}

std::string mask::refusal() const
{
    if (std::find_if(sources().begin(), sources().end(), [&](const char *s) { return source == s; }) == sources().end())
        return "mask source must be one of " + terraintool::choices_text(sources());
    if (std::isnan(low) || std::isnan(high) || std::isnan(softness))
        return "mask low, high and softness must be numbers";
    return {};
}

// 1 inside [low, high], fading linearly to 0 over `softness` outside it: the
// same value as band_of, with branches, which spare a sample at a time the
// division that band_of always makes.
float mask::band(float v) const
{
    if (v >= low && v <= high)
        return 1.0f;
    if (!(softness > 0.0f))
        return 0.0f;
    const float outside = v < low ? low - v : v - high;
    return std::clamp(1.0f - outside / softness, 0.0f, 1.0f);
}

namespace
{

// Whether a run's result at a sample may differ from what it was: a sample
// left bit for bit as it was blends back to itself, unless it is -0 or not
// finite (where before + m * 0 is not `before`).
bool needs_blend(float before, float after)
{
    const std::uint32_t b = std::bit_cast<std::uint32_t>(before);
    return b != std::bit_cast<std::uint32_t>(after) || (b & 0x7f800000u) == 0x7f800000u || b == 0x80000000u;
}

// The columns [first, last) of a row that a blend may change; empty when none.
std::pair<std::uint32_t, std::uint32_t> span_to_blend(const float *before, const float *after, std::uint32_t width)
{
    std::uint32_t first = 0;
    while (first < width && !needs_blend(before[first], after[first]))
        ++first;
    std::uint32_t last = width;
    while (last > first && !needs_blend(before[last - 1], after[last - 1]))
        --last;
    return {first, last};
}

float turned(float m, bool invert)
{
    return chosen(invert, 1.0f - m, m);
}

} // namespace

// The weights of columns [first, last) of row y into out[first, last), from
// the heights as the run found them.
void mask::weight_row(const float *heights, std::uint32_t width, std::uint32_t height, std::uint32_t y,
                      std::uint32_t first, std::uint32_t last, float *out) const
{
    const std::size_t row = std::size_t(width) * y;
    const bool inv = invert;
    if (source == "painted") {
        if (painted_.size() != std::size_t(width) * height) {
            std::fill(out + first, out + last, turned(0.0f, inv));
            return;
        }
        const float *p = painted_.data() + row;
        for (std::uint32_t x = first; x < last; ++x)
            out[x] = turned(p[x], inv);
    } else if (source == "height") {
        const float *h = heights + row;
        const float lo = low, hi = high, soft = softness;
        for (std::uint32_t x = first; x < last; ++x)
            out[x] = turned(band_of(h[x], lo, hi, soft), inv);
    } else if (source == "slope") {
        for (std::uint32_t x = first; x < last; ++x)
            out[x] = turned(band(slope_degrees(heights, width, height, x, y)), inv);
    } else {
        std::fill(out + first, out + last, turned(1.0f, inv));
    }
}

std::vector<float> mask::weights(const float *heights, std::uint32_t width, std::uint32_t height) const
{
    std::vector<float> m(std::size_t(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        weight_row(heights, width, height, y, 0, width, m.data() + std::size_t(width) * y);
    return m;
}

namespace
{

// The band without a fade: no division to work out.
float hard_band(float v, float low, float high)
{
    return chosen(v >= low, chosen(v <= high, 1.0f, 0.0f), 0.0f);
}

// Blends columns [first, last) of a row with the weight `weight(x)`, in one
// pass that vectorises.
template <class Weight>
void blend_row(const float *before, float *after, std::uint32_t first, std::uint32_t last, Weight weight)
{
    for (std::uint32_t x = first; x < last; ++x)
        after[x] = blended(before[x], after[x], weight(x));
}

// Calls blend(y, before's row, the run's row, first, last) for every row the
// run may have changed, with the columns [first, last) it may have changed.
template <class Blend> void for_each_changed_row(const float *before, heightfield &hf, Blend blend)
{
    for (std::uint32_t y = 0; y < hf.height(); ++y) {
        const std::size_t row = std::size_t(hf.width()) * y;
        const auto [first, last] = span_to_blend(before + row, hf.data() + row, hf.width());
        if (first != last)
            blend(y, before + row, hf.data() + row, first, last);
    }
}

} // namespace

// Weights are taken from the terrain as the run found it, so the run cannot
// move its own mask; only where the run may have changed a sample.
void mask::confine(const float *before, heightfield &hf) const
{
    const std::uint32_t width = hf.width(), height = hf.height();
    const bool inv = invert, fits = painted_.size() == std::size_t(width) * height;
    const float lo = low, hi = high, soft = softness;
    std::vector<float> m(width);
    for_each_changed_row(
        before, hf, [&](std::uint32_t y, const float *b, float *a, std::uint32_t first, std::uint32_t last) {
            const std::size_t row = std::size_t(width) * y;
            if (source == "painted" && fits) {
                const float *p = painted_.data() + row;
                blend_row(b, a, first, last, [&](std::uint32_t x) { return turned(p[x], inv); });
            } else if (source == "height" && soft > 0.0f) {
                blend_row(b, a, first, last, [&](std::uint32_t x) { return turned(band_of(b[x], lo, hi, soft), inv); });
            } else if (source == "height") {
                blend_row(b, a, first, last, [&](std::uint32_t x) { return turned(hard_band(b[x], lo, hi), inv); });
            } else {
                weight_row(before, width, height, y, first, last, m.data());
                blend_row(b, a, first, last, [&](std::uint32_t x) { return m[x]; });
            }
        });
}

void mask::confine(const float *before, heightfield &hf, terraintool::confine_cache &kept) const
{
    const std::uint32_t width = hf.width(), height = hf.height();
    if (source != "slope" || !kept.fit(width, height, revision_)) {
        confine(before, hf);
        return;
    }
    for_each_changed_row(before, hf,
                         [&](std::uint32_t y, const float *b, float *a, std::uint32_t first, std::uint32_t last) {
                             // The row's known columns grow to cover the span, and no more.
                             float *m = kept.row(y);
                             auto &[from, to] = kept.known(y);
                             if (from == to) {
                                 weight_row(before, width, height, y, first, last, m);
                                 from = first;
                                 to = last;
                             }
                             if (first < from) {
                                 weight_row(before, width, height, y, first, from, m);
                                 from = first;
                             }
                             if (last > to) {
                                 weight_row(before, width, height, y, to, last, m);
                                 to = last;
                             }
                             blend_row(b, a, first, last, [&](std::uint32_t x) { return m[x]; });
                         });
}

void mask::paint(std::uint32_t width, std::uint32_t height, float cx, float cy, float radius, float hardness,
                 bool erase)
{
    const std::size_t n = std::size_t(width) * height;
    if (painted_.size() != n)
        painted_.assign(n, 0.0f);
    ++revision_;
    const sample_box box = dab_box(cx, cy, radius);
    for (std::int32_t y = box.top; y <= box.bottom; ++y)
        for (std::int32_t x = box.left; x <= box.right; ++x) {
            const float dx = float(x) - cx, dy = float(y) - cy;
            const float f = dab_falloff(std::sqrt(dx * dx + dy * dy), radius, hardness);
            if (f <= 0.0f)
                continue;
            float &p = painted_[wrap(x, width) + std::size_t(width) * wrap(y, height)];
            p = erase ? std::min(p, 1.0f - f) : std::max(p, f);
        }
}

} // namespace terrainutil
