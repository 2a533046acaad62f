#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace terrainutil
{

// How an export shapes what it writes, beyond the format its file's extension picks.
struct export_options {
    // N samples on the longer side, the shorter in proportion
    // (export_shape_for): 2^k + 1 repeats the first row and column at the
    // end, any other N resamples one period of the wrapping terrain.
    std::optional<std::uint32_t> size;
    // Rows, and the order of tiles, bottom to top.
    bool flip_y = false;
    // .r16 samples most significant byte first.
    bool big_endian = false;
    // Tiles across and down; neighbours share their edge samples.
    std::uint32_t tiles_x = 1, tiles_y = 1;
    // Meshes: units per sample across and down, and per unit of height.
    double xy_scale = 1.0, z_scale = 1.0;
    // The STL base's thickness below the lowest point, in units of height;
    // 5 % of the height range by default.
    std::optional<double> base;
    // Simplify meshes to about this many triangles.
    std::optional<std::uint64_t> triangles;

    // Maps written beside the export (none when empty), and the normal map's green pointing down.
    std::string normal_map, slope_map, splat_map;
    bool directx = false;
    // The splat map's layers, red, green, blue and alpha: each takes the
    // samples within its band of height (0 the lowest, 1 the highest) and of
    // slope (degrees), fading out over 0.05 and 5 degrees beyond them.
    struct splat_layer {
        std::string name;
        double lowest, highest, flattest, steepest;
        friend bool operator==(const splat_layer &, const splat_layer &) = default;
    };
    std::array<splat_layer, 4> splat{
        {{"grass", 0.08, 0.75, 0, 30}, {"rock", 0, 1, 35, 90}, {"snow", 0.8, 1, 0, 35}, {"sand", 0, 0.05, 0, 30}}};

    friend bool operator==(const export_options &, const export_options &) = default;
};

// How a 16-bit import maps 0...65535 back onto heights.
struct import_range {
    double lowest = 0.0, highest = 1023.0;
};

// An option of export_options, named without the prefix that vellacor-cli
// ("--") or the terrainscript export command (none) puts in front of it:
// "NAME VALUE" or "NAME=VALUE", or a flag alone.
struct export_option {
    std::string_view name;
    bool takes_value;
    // Applies the value (ignored by a flag); false with `error` set, naming
    // the option as `spelled`, when it is refused.
    bool (*apply)(std::string_view spelled, std::string_view value, export_options &options, std::string &error);
};

// The option called `name` ("export-size"), or null.
const export_option *find_export_option(std::string_view name);

// Fills `options` from words such as {"--export-size", "1025", "--flip-y"},
// each name starting with `prefix`. False with `error` set at the first word
// refused.
bool parse_export_options(std::span<const std::string> words, export_options &options, std::string &error,
                          std::string_view prefix = "--");

// Empty when the options can go with an export to `path`, else one line
// saying why not, naming the options with `prefix`.
std::string check_export_options(const export_options &options, const std::string &path,
                                 std::string_view prefix = "--");
// The same, naming each option ("big-endian") as `spelled` does.
std::string check_export_options(const export_options &options, const std::string &path,
                                 const std::function<std::string(std::string_view)> &spelled);

// "LO,HI" with LO below HI, both finite; a refusal names the option `name`.
bool parse_import_range(std::string_view text, import_range &range, std::string &error,
                        std::string_view name = "--import-range");

} // namespace terrainutil
