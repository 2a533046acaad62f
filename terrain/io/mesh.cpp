/*
 * Turns a rectangle of export samples into an indexed triangle mesh with normals, texture
 * coordinates and an ordered outline, then optionally thins it. Vertices are laid down row by row,
 * so triangles and outline can address them by arithmetic alone; simplification breaks that
 * numbering and therefore runs last, renumbering indices and outline together. Heights pass
 * through one replacement of non-finite values, so positions and normals agree.
 */
#include "terrain/io/mesh.h"

#include <algorithm>
#include <cmath>
#include <meshoptimizer.h>

namespace terrainutil
{

namespace
{

// Simplification stops where it would move the surface by more than this
// share of the mesh's extent, even short of the triangles asked for.
constexpr float simplify_error = 0.01f;

float finite_height(float h, const export_range &range)
{
    if (std::isnan(h) || h == -INFINITY)
        return range.lowest;
    if (h == INFINITY)
        return range.highest;
    return h;
}

void simplify(mesh &m, std::uint64_t triangles)
{
    // Clamped in triangles before the multiplication by 3, so a huge request cannot overflow; one
    // at or above the present count leaves the mesh as it is.
    const std::size_t target = std::size_t(std::min<std::uint64_t>(triangles, m.indices.size() / 3)) * 3;
    if (target >= m.indices.size())
        return;
    // The simplifier needs room for the full index count, and returns how many indices it really
    // wrote.
    std::vector<std::uint32_t> kept(m.indices.size());
    kept.resize(meshopt_simplify(kept.data(), m.indices.data(), m.indices.size(), m.positions.data(), m.vertex_count(),
                                 3 * sizeof(float), target, simplify_error, meshopt_SimplifyLockBorder, nullptr));
    // Only the vertices still used stay, in the order the triangles use them.
    const std::size_t vertices = m.vertex_count();
    std::vector<std::uint32_t> remap(vertices);
    const std::size_t used = meshopt_optimizeVertexFetchRemap(remap.data(), kept.data(), kept.size(), vertices);
    meshopt_remapIndexBuffer(kept.data(), kept.data(), kept.size(), remap.data());
    // `vertices` was taken beforehand: vertex_count() follows positions, which the first call can
    // shrink while normals and uvs still have the old length.
    const auto compact = [&](std::vector<float> &values, std::size_t per_vertex) {
        std::vector<float> out(used * per_vertex);
        meshopt_remapVertexBuffer(out.data(), values.data(), vertices, per_vertex * sizeof(float), remap.data());
        values = std::move(out);
    };
    compact(m.positions, 3);
    compact(m.normals, 3);
    compact(m.uvs, 2);
    m.indices = std::move(kept);
    // The edge is locked, so every vertex of the outline is still used.
    for (std::uint32_t &v : m.outline)
        v = remap[v];
}

} // namespace

mesh surface_of(const export_grid &grid, tile_span x, tile_span y, const export_range &range,
                const export_options &options, std::uint32_t terrain_width, std::uint32_t terrain_height)
{
    const float_grid &g = grid.samples;
    const auto height = [&](std::uint32_t i, std::uint32_t j) {
        return double(finite_height(g.heights[i + std::size_t(g.width) * j], range));
    };
    // The slope along one axis from the neighbours inside the export.
    const auto slope = [&](std::uint32_t i, std::uint32_t j, bool across) {
        const std::uint32_t at = across ? i : j, side = across ? g.width : g.height;
        // Central difference inside, one-sided at the export's edges. With xy_scale 2 and z_scale
        // 1, neighbours of 2 and 6 two samples apart give 4 / (2 * 2) = 1.
        const std::uint32_t before = at == 0 ? 0 : at - 1, after = std::min(at + 1, side - 1);
        if (before == after)
            return 0.0;
        const double rise = across ? height(after, j) - height(before, j) : height(i, after) - height(i, before);
        return rise * options.z_scale / (double(after - before) * options.xy_scale);
    };

    mesh m;
    // Spans include both ends: 0 to 4 is 5 vertices.
    const std::uint32_t w = x.last - x.first + 1, h = y.last - y.first + 1;
    const std::size_t count = std::size_t(w) * h;
    m.positions.reserve(3 * count);
    m.normals.reserve(3 * count);
    m.uvs.reserve(2 * count);
    for (std::uint32_t j = y.first; j <= y.last; ++j)
        for (std::uint32_t i = x.first; i <= x.last; ++i) {
            m.positions.insert(m.positions.end(), {float(i * options.xy_scale), float(height(i, j) * options.z_scale),
                                                   float(j * options.xy_scale)});
            const double dx = slope(i, j, true), dz = slope(i, j, false);
            // The upward normal of a surface with slopes dx and dz is (-dx, 1, -dz), here brought
            // to unit length.
            const double length = std::sqrt(dx * dx + 1.0 + dz * dz);
            m.normals.insert(m.normals.end(), {float(-dx / length), float(1.0 / length), float(-dz / length)});
            const std::uint32_t row = options.flip_y ? g.height - 1 - j : j;
            // The half puts the coordinate at a texel's centre: column 3 at step 2 of a 1024-wide
            // terrain gives 6.5 / 1024.
            m.uvs.insert(m.uvs.end(), {float((i * grid.step_x + 0.5) / terrain_width),
                                       float((row * grid.step_y + 0.5) / terrain_height)});
        }
    m.indices.reserve(std::size_t(w - 1) * (h - 1) * 6);
    for (std::uint32_t j = 0; j + 1 < h; ++j)
        for (std::uint32_t i = 0; i + 1 < w; ++i) {
            // In a tile 3 wide the first cell is 0, 1, 3, 4 and yields triangles 0 3 1 and 1 3 4.
            const std::uint32_t v00 = i + w * j, v10 = v00 + 1, v01 = v00 + w, v11 = v01 + 1;
            m.indices.insert(m.indices.end(), {v00, v01, v10, v10, v01, v11});
        }
    // Along the top row leftwards, down the left, rightwards along the bottom, up the right.
    const auto vertex = [&](std::uint32_t i, std::uint32_t j) { return i + w * j; };
    // Each side leaves its final corner to the next, so none repeats: 3 x 3 gives 2 1, 0 3, 6 7, 8
    // 5.
    for (std::uint32_t i = w - 1; i > 0; --i)
        m.outline.push_back(vertex(i, 0));
    for (std::uint32_t j = 0; j + 1 < h; ++j)
        m.outline.push_back(vertex(0, j));
    for (std::uint32_t i = 0; i + 1 < w; ++i)
        m.outline.push_back(vertex(i, h - 1));
    for (std::uint32_t j = h - 1; j > 0; --j)
        m.outline.push_back(vertex(w - 1, j));
    if (options.triangles)
        simplify(m, *options.triangles);
    return m;
}

} // namespace terrainutil
