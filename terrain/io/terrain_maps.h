#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terrain/heightfield.h"
#include "terrain/io/export_options.h"

namespace terrainutil
{

// Maps drawn from the export's samples (its size, row order and tiles), with
// slopes in mesh units: --xy-scale across, --z-scale up. Every slope reads
// across the wrap, so a map tiles without a seam.
//   normal  8-bit RGB PNG, tangent space, green up (down with directx)
//   slope   16-bit grey PNG, 0 for flat to 65535 for 90 degrees
//   splat   8-bit RGBA PNG, the weights of four layers adding to 255
enum class map_kind { normal, slope, splat };

// The maps the options ask for, with their files, in the order they are written.
struct asked_map {
    map_kind kind;
    const char *what; // "normal map"
    const std::string &path;
};
std::vector<asked_map> asked_maps(const export_options &options);

// Writes the map to `path` or to its tiles' files, crash-safe as every export.
// On failure `error` holds one line naming the file and the reason.
bool export_map(const heightfield &hf, map_kind kind, const std::string &path, const export_options &options,
                std::string &error);

} // namespace terrainutil
