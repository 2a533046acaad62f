#include "terrain/heightfield.h"

#include <cmath>
#include <utility>

#include "platform/conversions.h"

terrainutil::heightfield *_height_field_ = nullptr;

terrainutil::heightfield *hfMgr()
{
    return _height_field_;
}

namespace terrainutil
{

namespace
{

// The 3x3 mean at (x, y), stored at once so later visits read it.
void smooth_at(heightfield &hf, float x, float y)
{
    float s = 0.0f;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j)
            s += hf.heightat(x + float(i), y + float(j));
    hf.sample(x, y) = static_cast<float>(static_cast<double>(s) / 9.0);
}

// The first of the eight neighbours in visiting order that no later one beats.
template <class Better> platform::point neighbour(const heightfield &hf, float x, float y, Better better)
{
    const float l = x - 1.0f, r = x + 1.0f, t = y - 1.0f, b = y + 1.0f;
    const platform::point order[] = {{r, t}, {r, b}, {l, b}, {x, t}, {x, b}, {r, y}, {l, y}};
    platform::point best{l, t};
    float best_height = hf.heightat(l, t);
    for (const platform::point &p : order) {
        float h = hf.heightat(p.x, p.y);
        if (better(h, best_height)) {
            best = p;
            best_height = h;
        }
    }
    return best;
}

// Four spokes of rings half a sample apart, the change falling linearly to 0 at radius.
template <class Op> void brush(heightfield &hf, float x, float y, float amount, float radius, Op op)
{
    for (float r = 0.5f; r <= radius; r = r + 0.5f) {
        float f = 1.0f - r / radius;
        for (float a = 0.0f; static_cast<double>(a) < 6.283185307179586;
             a = static_cast<float>(static_cast<double>(a) + 1.74)) {
            float px = static_cast<float>(static_cast<double>(x) + static_cast<double>(r) * std::cos(double(a)));
            float py = static_cast<float>(static_cast<double>(y) + static_cast<double>(r) * std::sin(double(a)));
            float &cell = hf.sample(px, py);
            cell = op(cell, amount * f);
        }
    }
}

} // namespace

heightfield::heightfield(std::uint32_t width, std::uint32_t height, float initial)
    : width_(width), height_(height), data_(std::size_t(width) * height, initial)
{
}

std::size_t heightfield::index(float x, float y) const
{
    std::uint32_t column = static_cast<std::uint32_t>(platform::to_i32(x)) & (width_ - 1);
    std::uint32_t row = static_cast<std::uint32_t>(platform::to_i32(y)) & (height_ - 1);
    return column + std::size_t(width_) * row;
}

void heightfield::smooth(float x1, float y1, float x2, float y2)
{
    for (float x = x1; x <= x2; x += 1.0f)
        for (float y = y1; y <= y2; y += 1.0f)
            smooth_at(*this, x, y);
    dirty = true;
}

void heightfield::smoothregion(platform::region region)
{
    platform::rect frame = region.frame();
    for (float x = frame.left; x <= frame.right; x += 1.0f)
        for (float y = frame.top; y <= frame.bottom; y += 1.0f)
            if (region.contains({x, y}))
                smooth_at(*this, x, y);
    dirty = true;
}

platform::point heightfield::getlowestpoint(float x, float y) const
{
    return neighbour(*this, x, y, [](float h, float best) { return h < best; });
}

platform::point heightfield::gethighestpoint(float x, float y) const
{
    return neighbour(*this, x, y, [](float h, float best) { return h > best; });
}

void heightfield::raise(float x, float y, float amount, float radius)
{
    brush(*this, x, y, amount, radius, [](float h, float change) { return h + change; });
    dirty = true;
}

void heightfield::lower(float x, float y, float amount, float radius)
{
    brush(*this, x, y, amount, radius, [](float h, float change) { return h - change; });
    dirty = true;
}

void heightfield::merge(float x, float y, float amount, float radius)
{
    brush(*this, x, y, amount, radius, [](float h, float change) { return (h + change) * 0.5f; });
}

void heightfield::assign(std::uint32_t width, std::uint32_t height, std::vector<float> heights)
{
    width_ = width;
    height_ = height;
    data_ = std::move(heights);
    dirty = true;
}

} // namespace terrainutil
