#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/io/export_options.h"

namespace terrainutil
{

// Heightmap formats of other tools, chosen by the file's extension (any case):
//   .png  16-bit greyscale PNG
//   .r16  headerless 16-bit little-endian unsigned samples
//   .r32  headerless 32-bit little-endian floats
//   .pgm  16-bit binary PGM (P5, maxval 65535, big-endian samples)
//   .exr  OpenEXR, one 32-bit float channel "Y"
//   .tif  TIFF, one 32-bit float sample per pixel
// and three meshes, written only (mesh_export.h says how):
//   .obj  Wavefront OBJ with a .mtl and the shaded image as its texture
//   .stl  binary STL, a closed solid with walls and a base
//   .glb  binary glTF 2.0 with the shaded image embedded
// Rows run top to bottom, sample (x, y) at x + width * y. A headerless file is
// square and its side comes from its length. Every size is a power of two from
// 1 to 16384, as in the heightmap file, or an engine's 2^k + 1 on import; all
// but the headerless formats may be non-square.
enum class exchange_format { png, r16, r32, pgm, exr, tif, obj, stl, glb };

// .r32, .exr and .tif hold every height bit for bit.
bool holds_floats(exchange_format format);
bool is_mesh(exchange_format format);

std::optional<exchange_format> exchange_format_of(const std::string &path);

// Why a name that is none of these is refused.
inline constexpr const char *unknown_format =
    "unknown format (the name must end in .png, .r16, .r32, .pgm, .exr, .tif, .obj, .stl or .glb)";

// The lowest and highest finite heights of the terrain (both 0 when it has none).
struct export_range {
    float lowest, highest;
};

// "lowest L, highest H", each height in as many digits as read back to the same float.
std::string range_text(const export_range &range);

// Writes the terrain beside `path` and renames it over `path`, so a failure
// leaves any old file as it was and nothing half-written behind. `range`
// receives the terrain's lowest and highest finite heights.
//
// The 16-bit formats store v = floor((h - lowest) / (highest - lowest) * 65535 + 0.5),
// computed in double: lowest gives 0, highest 65535, a flat terrain all 0.
// Non-finite heights take no part in the range; NaN and -infinity give 0,
// +infinity gives 65535. The float formats store every height bit for bit.
//
// On failure `error` holds one line naming the file and the reason.
bool export_heightmap(const heightfield &hf, const std::string &path, export_range &range, std::string &error);

// As above, shaped by `options`: its size, row order and tiles. The range is
// that of the samples written, over every tile; with tiles, `path` names the
// files NAME_x{i}_y{j}.EXT and none is written as `path` itself.
bool export_heightmap(const heightfield &hf, const std::string &path, const export_options &options,
                      export_range &range, std::string &error);

// The shaded terrain as an encoded PNG, made when a mesh asks for it.
using texture_source = std::function<std::vector<std::uint8_t>()>;

// As above, with `texture` for the meshes' surface (none when empty).
bool export_heightmap(const heightfield &hf, const std::string &path, const export_options &options,
                      const texture_source &texture, export_range &range, std::string &error);

// The file of tile (i, j) of an export to `path`: NAME_x{i}_y{j}.EXT.
std::string tile_path(const std::string &path, std::uint32_t i, std::uint32_t j);

// As export_heightmap, onto standard output in `format`: nothing to rename,
// so a failure may leave part of the file written.
bool export_heightmap_to_standard_output(const heightfield &hf, exchange_format format, export_range &range,
                                         std::string &error);

// Replaces the terrain with the file's and sets dirty. The 16-bit formats give
// h = (float)((double)v * 1023.0 / 65535.0), double arithmetic rounded to
// nearest, so 0 gives 0 and 65535 gives 1023; .r32 takes the heights as they
// are, non-finite ones included, as do .exr and .tif. Only 16-bit greyscale PNGs are read: 8-bit,
// colour and alpha PNGs are refused, as are PGMs whose maxval is not 65535.
//
// On failure `error` holds one line naming the file and the reason, and the
// terrain is untouched.
bool import_heightmap(heightfield &hf, const std::string &path, std::string &error);

// As above, with the 16-bit formats giving h = (float)(lowest + (double)v *
// (highest - lowest) / 65535.0): the range an export printed brings its
// heights back to within one step.
bool import_heightmap_in_range(heightfield &hf, const std::string &path, const import_range &range, std::string &error);

// As import_heightmap_in_range, or import_heightmap when `range` is empty.
// A side of 2^k + 1 (engine_side, map_size.h) is an engine's: its last row or
// column repeats the first and is left out, and `note` says so in one line,
// "1025x1025 is an engine size; its last row and column were left out"; else
// it is cleared.
bool import_heightmap_noting(heightfield &hf, const std::string &path, const std::optional<import_range> &range,
                             std::string &error, std::string &note);

} // namespace terrainutil
