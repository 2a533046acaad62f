#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terrain/io/export_options.h"

namespace cli
{

// The name that makes --export or --png write to standard output.
inline constexpr std::string_view standard_output = "-";
// More threads than this is taken for a slip of the keyboard.
inline constexpr std::uint32_t max_threads = 1024;

struct options {
    std::optional<std::uint32_t> seed;
    // Every core when not given.
    std::optional<std::uint32_t> threads;
    // The flat start's sides.
    std::uint32_t width = 1024, height = 1024;
    std::string open, save, png;
    // Heightmaps of other tools (.png, .r16, .r32, .pgm).
    std::string import_file, export_file;
    // Whether --export or --png is standard output (at most one of them).
    bool writes_standard_output() const { return export_file == standard_output || png == standard_output; }
    // How --export writes, and how --import reads 16-bit samples.
    terrainutil::export_options exports;
    std::optional<terrainutil::import_range> import_range;
    // The 3D render: the camera's azimuth and elevation in degrees and its
    // distance in map widths, and the image's size; --z-scale scales its heights.
    std::string png_3d;
    float camera_azimuth = 45.0f, camera_elevation = 35.0f, camera_distance = 1.6f;
    int render_width = 1280, render_height = 720;
    bool quiet = false;
    bool help = false;
    bool version = false;
    // Script paths in order; "-" is standard input. None means standard input.
    std::vector<std::string> scripts;
};

// Fills `out` from the command line; on a usage error returns false with
// `error` saying what is wrong.
bool parse_options(int argc, char **argv, options &out, std::string &error);

extern const char *const usage_text;

} // namespace cli
