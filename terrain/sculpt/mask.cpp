#include "terrain/sculpt/mask.h"

#include <algorithm>
#include <cmath>

#include "terrain/sculpt/dab.h"

namespace terrainutil
{

namespace
{

constexpr const char *sources[] = {"none", "painted", "height", "slope"};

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
            {"source", &object::source, "none"},
            {"low", &object::low, 0.0f},
            {"high", &object::high, 1023.0f},
            {"softness", &object::softness, 0.0f},
            {"invert", &object::invert, false},
        },
        {},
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
    if (std::find(std::begin(sources), std::end(sources), source) == std::end(sources))
        return "mask source must be one of \"none\", \"painted\", \"height\", \"slope\"";
    if (std::isnan(low) || std::isnan(high) || std::isnan(softness))
        return "mask low, high and softness must be numbers";
    return {};
}

// 1 inside [low, high], fading linearly to 0 over `softness` outside it.
float mask::band(float v) const
{
    if (v >= low && v <= high)
        return 1.0f;
    if (!(softness > 0.0f))
        return 0.0f;
    const float outside = v < low ? low - v : v - high;
    return std::clamp(1.0f - outside / softness, 0.0f, 1.0f);
}

// One weight from the heights before the run, read where the source needs them.
template <class Visit>
void each_weight(const mask &m, const std::vector<float> &painted, const float *heights, std::uint32_t width,
                 std::uint32_t height, Visit visit)
{
    const std::size_t n = std::size_t(width) * height;
    const auto turned = [&m](float w) { return m.invert ? 1.0f - w : w; };
    if (m.source == "painted") {
        const bool have = painted.size() == n;
        for (std::size_t i = 0; i < n; ++i)
            visit(i, turned(have ? painted[i] : 0.0f));
    } else if (m.source == "height") {
        for (std::size_t i = 0; i < n; ++i)
            visit(i, turned(m.band(heights[i])));
    } else if (m.source == "slope") {
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x)
                visit(x + std::size_t(width) * y, turned(m.band(slope_degrees(heights, width, height, x, y))));
    } else {
        for (std::size_t i = 0; i < n; ++i)
            visit(i, turned(1.0f));
    }
}

std::vector<float> mask::weights(const float *heights, std::uint32_t width, std::uint32_t height) const
{
    std::vector<float> m(std::size_t(width) * height);
    each_weight(*this, painted_, heights, width, height, [&m](std::size_t i, float w) { m[i] = w; });
    return m;
}

// Weights are taken from the terrain as the run found it, so the run cannot
// move its own mask.
void mask::confine(const float *before, heightfield &hf) const
{
    float *after = hf.data();
    each_weight(*this, painted_, before, hf.width(), hf.height(), [&](std::size_t i, float w) {
        if (w < 1.0f)
            after[i] = w > 0.0f ? before[i] + w * (after[i] - before[i]) : before[i];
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
