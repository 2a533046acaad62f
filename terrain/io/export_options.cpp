/*
 * Parses export options from words, checks them against the export's path, and parses the height
 * range of an import. parse_export_options looks a name up in all_options without its prefix and
 * calls the entry's apply function, which tests the value and stores it in export_options.
 * check_export_options is a separate step for after parsing, since an option may come before the
 * one it depends on. Parsing failures go through refuse, which puts one line in error and returns
 * false.
 */
#include "terrain/io/export_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "terrain/io/exchange_format.h"

namespace terrainutil
{

namespace
{

// Takes the text only if all of it is a number: "12x", " 12" and "+12" fail, and so does one too
// large for Number, such as 4294967296 for 32 bits.
template <class Number> bool whole_number(std::string_view text, Number &value)
{
    const char *end = text.data() + text.size();
    auto [stop, result] = std::from_chars(text.data(), end, value);
    return !text.empty() && result == std::errc() && stop == end;
}

bool real_number(std::string_view text, double &value)
{
    const char *end = text.data() + text.size();
    auto [stop, result] = std::from_chars(text.data(), end, value);
    // from_chars also reads "inf" and "nan", hence the isfinite test. Exponents such as 1e3 are
    // accepted.
    return !text.empty() && result == std::errc() && stop == end && std::isfinite(value);
}

// The largest side an export writes: one row and column beyond the largest map.
constexpr std::uint32_t largest_export_side = 16385;

bool refuse(std::string &error, std::string text)
{
    error = std::move(text);
    return false;
}

bool apply_size(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    std::uint32_t n = 0;
    if (!whole_number(value, n) || n < 2 || n > largest_export_side)
        return refuse(error, std::string(name) + " needs a whole number from 2 to " +
                                 std::to_string(largest_export_side) + ", not \"" + std::string(value) + "\"");
    options.size = n;
    return true;
}

bool apply_flip_y(std::string_view, std::string_view, export_options &options, std::string &)
{
    options.flip_y = true;
    return true;
}

bool apply_big_endian(std::string_view, std::string_view, export_options &options, std::string &)
{
    options.big_endian = true;
    return true;
}

bool apply_tiles(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    // "4x2" gives 4 across and 2 down; "4x2x1" is refused because "2x1" is not a whole number.
    // Both are parsed into locals, so a refused value leaves the tiles as they were.
    const auto x = value.find_first_of("xX");
    std::uint32_t across = 0, down = 0;
    if (x == std::string_view::npos || !whole_number(value.substr(0, x), across) ||
        !whole_number(value.substr(x + 1), down) || across < 1 || down < 1 || across > 1024 || down > 1024)
        return refuse(error, std::string(name) + " needs NxM, two whole numbers from 1 to 1024, not \"" +
                                 std::string(value) + "\"");
    options.tiles_x = across;
    options.tiles_y = down;
    return true;
}

// A finite number above 0, for the option `name`.
bool positive(std::string_view name, std::string_view value, double &out, std::string &error)
{
    if (real_number(value, out) && out > 0)
        return true;
    return refuse(error, std::string(name) + " needs a number above 0, not \"" + std::string(value) + "\"");
}

bool apply_xy_scale(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    return positive(name, value, options.xy_scale, error);
}

bool apply_z_scale(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    return positive(name, value, options.z_scale, error);
}

bool apply_base(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    // emplace makes the optional hold a number for positive to write to.
    return positive(name, value, options.base.emplace(), error);
}

bool apply_triangles(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    std::uint64_t n = 0;
    // The upper limit is one more than 32 bits can hold, hence the 64-bit n.
    if (!whole_number(value, n) || n < 2 || n > (std::uint64_t(1) << 32))
        return refuse(error, std::string(name) + " needs a whole number from 2 to 4294967296, not \"" +
                                 std::string(value) + "\"");
    options.triangles = n;
    return true;
}

bool apply_directx(std::string_view, std::string_view, export_options &options, std::string &)
{
    options.directx = true;
    return true;
}

// Serves the three map options, with the field picked by the template argument. Only an empty name
// is refused, as in "--normal-map=".
template <std::string export_options::*map>
bool apply_map(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    if (value.empty())
        return refuse(error, std::string(name) + " needs a file name");
    options.*map = value;
    return true;
}

// LAYER:LO-HI:FLAT-STEEP, such as rock:0-1:40-90.
bool apply_splat_rule(std::string_view name, std::string_view value, export_options &options, std::string &error)
{
    const auto bad = [&] {
        return refuse(error, std::string(name) +
                                 " needs LAYER:LO-HI:FLAT-STEEP with LAYER grass, rock, snow or sand, "
                                 "heights from 0 to 1 and slopes from 0 to 90 degrees, not \"" +
                                 std::string(value) + "\"");
    };
    // In "rock:0-1:40-90" the colons are at 4 and 8. Without a colon, first + 1 wraps to 0 and the
    // second search finds none either.
    const auto first = value.find(':'), second = value.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos)
        return bad();
    auto layer = std::find_if(options.splat.begin(), options.splat.end(),
                              [&](const auto &l) { return l.name == value.substr(0, first); });
    const auto pair = [&](std::string_view text, double &low, double &high, double top) {
        // The first dash splits the pair, so a low value with a minus of its own, such as 1e-2, is
        // refused. Equal bounds are allowed.
        const auto dash = text.find('-');
        return dash != std::string_view::npos && real_number(text.substr(0, dash), low) &&
               real_number(text.substr(dash + 1), high) && 0 <= low && low <= high && high <= top;
    };
    // Read only once both pairs have parsed, so a refused rule leaves its layer untouched. A later
    // rule for the same layer replaces the earlier one.
    double lowest, highest, flattest, steepest;
    if (layer == options.splat.end() || !pair(value.substr(first + 1, second - first - 1), lowest, highest, 1) ||
        !pair(value.substr(second + 1), flattest, steepest, 90))
        return bad();
    layer->lowest = lowest;
    layer->highest = highest;
    layer->flattest = flattest;
    layer->steepest = steepest;
    return true;
}

// The count must match the list: spare entries would have a null apply and an empty name, which a
// bare prefix would find. The flag tells whether the option takes a value.
constexpr std::array<export_option, 13> all_options{{
    {"export-size", true, apply_size},
    {"flip-y", false, apply_flip_y},
    {"big-endian", false, apply_big_endian},
    {"tiles", true, apply_tiles},
    {"xy-scale", true, apply_xy_scale},
    {"z-scale", true, apply_z_scale},
    {"base", true, apply_base},
    {"triangles", true, apply_triangles},
    {"normal-map", true, apply_map<&export_options::normal_map>},
    {"slope-map", true, apply_map<&export_options::slope_map>},
    {"splat-map", true, apply_map<&export_options::splat_map>},
    {"directx", false, apply_directx},
    {"splat-rule", true, apply_splat_rule},
}};

} // namespace

const export_option *find_export_option(std::string_view name)
{
    // Names must match in full. The result points into the constant table, so it stays valid and
    // is not freed.
    const auto found = std::find_if(all_options.begin(), all_options.end(),
                                    [&](const export_option &option) { return option.name == name; });
    return found == all_options.end() ? nullptr : &*found;
}

// Words are applied in order up to the first refusal, and what earlier words set stays in options.
// When an option is repeated, the later value wins. An empty list succeeds.
bool parse_export_options(std::span<const std::string> words, export_options &options, std::string &error,
                          std::string_view prefix)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string_view word = words[i], name = word, value;
        // Only the first '=' splits, so a value may hold more of them: "--normal-map=a=b.png"
        // names a=b.png.
        const auto equals = word.find('=');
        if (equals != std::string_view::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        }
        const export_option *option =
            name.starts_with(prefix) ? find_export_option(name.substr(prefix.size())) : nullptr;
        // What follows an unknown word may be its value: all of it is named.
        if (!option) {
            std::string rest;
            for (std::size_t k = i; k < words.size(); ++k)
                rest.append(k > i ? " " : "").append(words[k]);
            return refuse(error, "unknown option \"" + rest + "\"");
        }
        if (!option->takes_value && equals != std::string_view::npos)
            return refuse(error, std::string(name) + " takes no value");
        if (option->takes_value && equals == std::string_view::npos) {
            if (i + 1 == words.size())
                return refuse(error, std::string(name) + " needs a value");
            // The next word is the value whatever it looks like: in "--tiles --flip-y",
            // apply_tiles gets "--flip-y" and refuses it.
            value = words[++i];
        }
        // name still has its prefix, so errors spell the option as it was given.
        if (!option->apply(name, value, options, error))
            return false;
    }
    return true;
}

std::string check_export_options(const export_options &options, const std::string &path, std::string_view prefix)
{
    return check_export_options(options, path, [&](std::string_view name) { return std::string(prefix).append(name); });
}

std::string check_export_options(const export_options &options, const std::string &path,
                                 const std::function<std::string(std::string_view)> &spelled)
{
    // An empty optional differs from both r16 and stl, so a path without a format is refused in
    // those tests too. The mesh test has to rule it out before reading *format.
    const std::optional<exchange_format> format = exchange_format_of(path);
    if (options.big_endian && format != exchange_format::r16)
        return spelled("big-endian") + " needs an .r16 export";
    if (options.base && format != exchange_format::stl)
        return spelled("base") + " needs an .stl export";
    if (options.triangles && !(format && is_mesh(*format)))
        return spelled("triangles") + " needs a mesh export (.obj, .stl or .glb)";
    if (options.directx && options.normal_map.empty())
        return spelled("directx") + " needs " + spelled("normal-map");
    return {};
}

bool parse_import_range(std::string_view text, import_range &range, std::string &error, std::string_view name)
{
    const auto comma = text.find(',');
    double lowest = 0.0, highest = 0.0;
    // "0,5,9" is refused because "5,9" is not a number. The range is written only after both tests
    // pass.
    if (comma == std::string_view::npos || !real_number(text.substr(0, comma), lowest) ||
        !real_number(text.substr(comma + 1), highest) || !(lowest < highest))
        return refuse(error, std::string(name) + " needs LO,HI, two finite numbers with LO below HI, not \"" +
                                 std::string(text) + "\"");
    // The heights are 32-bit floats: beyond them a sample would come in as
    // infinity, or as nan where the span itself overflows. Up to half a step
    // past the largest float still rounds to it, as "3.4028235e38" does.
    constexpr double beyond_heights = std::numeric_limits<float>::max() + 0x1p103;
    // Strictly below, because the bound itself, 2^128 - 2^103, lies midway between the largest
    // float and 2^128, and rounding ties to even makes it infinity.
    if (!(std::fabs(lowest) < beyond_heights && std::fabs(highest) < beyond_heights))
        return refuse(error,
                      std::string(name) +
                          " needs heights that a 32-bit float holds, from -3.4028235e38 to 3.4028235e38, not \"" +
                          std::string(text) + "\"");
    range = {lowest, highest};
    return true;
}

} // namespace terrainutil
