#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "terrain/io/exchange_format.h"
#include "terrain/io/export_grid.h"

namespace terrainutil
{

// A terrain surface of triangles, y up: sample (i, j) of the export lies at
// (i * xy_scale, height * z_scale, j * xy_scale), so rows run along +z. Its
// triangles turn counter-clockwise seen from above.
struct mesh {
    std::vector<float> positions, normals; // x, y, z per vertex
    std::vector<float> uvs;                // u right, v down, over the shaded image
    std::vector<std::uint32_t> indices;
    // The vertices along the edge, in the direction the top's triangles run along it.
    std::vector<std::uint32_t> outline;
    std::size_t vertex_count() const { return positions.size() / 3; }
};

// The surface of the tile's samples of `grid`. Non-finite heights take the
// range's ends, as in the 16-bit formats. Normals come from the whole export,
// so tiles meet without a crease; texture coordinates place every sample on
// its own texel of the terrain's shaded image. With options.triangles the
// surface is simplified, its edge kept, to about that many triangles.
mesh surface_of(const export_grid &grid, tile_span x, tile_span y, const export_range &range,
                const export_options &options, std::uint32_t terrain_width, std::uint32_t terrain_height);

// Writes the export's meshes to `path`, or to its tiles' files: beside an
// .obj go NAME.mtl and, when there is a texture, NAME_texture.png. Returns
// the reason of a failure with `failed` naming the file, or an empty string.
std::string export_mesh(const export_grid &grid, exchange_format format, const std::string &path,
                        const export_options &options, const texture_source &texture, const export_range &range,
                        std::uint32_t terrain_width, std::uint32_t terrain_height, std::string &failed);

// Each returns the reason of its failure, or an empty string. Without a
// material library or a texture, the mesh goes bare.
std::string write_obj(platform::file &out, const mesh &m, const std::string &material_library);
std::string write_mtl(platform::file &out, const std::string &texture);
// A closed solid: the surface, walls down from its edge and a flat base
// `base` below the lowest point (both in units of height, before z_scale),
// z up for slicers.
std::string write_stl(platform::file &out, const mesh &m, double lowest, double base, double z_scale);
std::string write_glb(platform::file &out, const mesh &m, const std::vector<std::uint8_t> &texture_png);

} // namespace terrainutil
