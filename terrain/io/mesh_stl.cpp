#include <array>
#include <bit>
#include <cmath>

#include "terrain/io/buffered_output.h"
#include "terrain/io/mesh.h"

namespace terrainutil
{

namespace
{

using point = std::array<float, 3>;

// Binary STL: an 80-byte header, the count, then 50 bytes a triangle,
// everything little-endian.
class stl_output
{
  public:
    explicit stl_output(platform::file &out) : out_(out) {}

    void header(std::uint32_t triangles)
    {
        std::string title(80, '\0');
        title.replace(0, 16, "vellacor terrain");
        out_.append(title);
        put(triangles);
    }
    // The normal follows from the corners, counter-clockwise seen from outside.
    void triangle(const point &a, const point &b, const point &c)
    {
        const point u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length > 0)
            for (float &x : n)
                x /= length;
        for (const point *p : std::array<const point *, 4>{&n, &a, &b, &c})
            for (float x : *p)
                put(std::bit_cast<std::uint32_t>(x));
        out_.append(std::string_view("\0\0", 2));
    }
    std::string finish() { return out_.finish(); }

  private:
    void put(std::uint32_t v)
    {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out_.append(std::string_view(bytes, 4));
    }

    buffered_output out_;
};

} // namespace

std::string write_stl(platform::file &out, const mesh &m, double lowest, double base, double z_scale)
{
    // y up becomes z up: (x, y, z) to (x, -z, y), a turn that keeps every winding.
    const auto top = [&](std::uint32_t v) {
        return point{m.positions[3 * v], -m.positions[3 * v + 2], m.positions[3 * v + 1]};
    };
    const float floor = float((lowest - base) * z_scale);
    const auto below = [&](std::uint32_t v) {
        point p = top(v);
        p[2] = floor;
        return p;
    };
    // The base is a fan about its middle; the outline runs round a rectangle.
    point middle{0, 0, floor};
    point low = top(m.outline.front()), high = low;
    for (std::uint32_t v : m.outline)
        for (int k = 0; k < 2; ++k) {
            low[k] = std::min(low[k], top(v)[k]);
            high[k] = std::max(high[k], top(v)[k]);
        }
    middle[0] = (low[0] + high[0]) / 2;
    middle[1] = (low[1] + high[1]) / 2;

    const std::size_t edges = m.outline.size();
    stl_output stl(out);
    stl.header(std::uint32_t(m.indices.size() / 3 + 3 * edges));
    for (std::size_t i = 0; i < m.indices.size(); i += 3)
        stl.triangle(top(m.indices[i]), top(m.indices[i + 1]), top(m.indices[i + 2]));
    // The top runs a to b along its edge: the wall runs b to a, the base a' to b' backwards.
    for (std::size_t k = 0; k < edges; ++k) {
        const std::uint32_t a = m.outline[k], b = m.outline[(k + 1) % edges];
        stl.triangle(top(b), top(a), below(a));
        stl.triangle(top(b), below(a), below(b));
        stl.triangle(middle, below(b), below(a));
    }
    return stl.finish();
}

} // namespace terrainutil
