/*
 * Turns the command line into an options record in one pass from left to right, then checks the
 * combinations that can be judged only when all arguments are known. Flags stand alone, other
 * options take a value after "=" or from the next argument, and what does not look like an option
 * is a script. Options about the shape of exports go on to the terrain library's own parser. The
 * first mistake ends the parse with false and a message in `error`, which must come in empty
 * because the last check reads it; `out` may then be partly filled.
 */
#include "options.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "terrain/io/exchange_format.h"
#include "workspace/terrain_size.h"

namespace cli
{

// The limits and defaults quoted here are plain text, not built from the constants that the parser
// checks, so a change to one, such as the 8192 of --render-size or max_threads, has to be made
// here as well.
const char *const usage_text =
    "usage: vellacor-cli [--seed N] [--size N|WxH] [--open FILE] [--import FILE] [--save FILE]\n"
    "                    [--export FILE] [--png FILE] [--png-3d FILE [--camera A,E,D]\n"
    "                    [--render-size WxH]] [--threads N] [--quiet] [SCRIPT ...]\n"
    "\n"
    "Runs terrainscript on the editor's 1024 x 1024 terrain without a display. Scripts run in\n"
    "order, after --open and --import; standard input is read when no SCRIPT is given or for \"-\".\n"
    "At the end the terrain is saved, exported and drawn, in that order.\n"
    "\n"
    "  --seed N       seed the random numbers with N (0 to 4294967295) for a repeatable run\n"
    "  --size N|WxH   start from a flat terrain of N x N or W x H samples instead, each side a\n"
    "                 power of two from 64 to 16384\n"
    "  --open FILE    start from this heightmap file instead of the flat terrain\n"
    "  --import FILE  start from another tool's heightmap, by its extension: .png (16-bit grey),\n"
    "                 .r16, .r32, .pgm, .exr or .tif; the 16-bit ones give heights from 0 to 1023\n"
    "  --save FILE    save the terrain as a heightmap file at the end\n"
    "  --export FILE  write the terrain for another tool at the end (.png, .r16, .r32, .pgm, .exr\n"
    "                 or .tif; the float formats hold every height exactly) or as a mesh (.obj\n"
    "                 with a .mtl and the shaded image, .stl as a closed solid, .glb);\n"
    "                 the lowest height becomes 0, the highest 65535, and both are printed;\n"
    "                 - writes the 16-bit PNG to standard output\n"
    "  --import-range LO,HI  map the 16-bit samples of --import onto LO...HI, the range its\n"
    "                 export printed, instead of 0...1023\n"
    "  --export-size N  write N samples on the longer side, the shorter in proportion: 2^k + 1\n"
    "                 (1025, 2049, 4097) repeats the first row and column at the end, other\n"
    "                 sizes (1009, 2017, 4033) resample the terrain\n"
    "  --flip-y       rows, and tiles, from the bottom up\n"
    "  --big-endian   .r16 samples most significant byte first\n"
    "  --xy-scale S   mesh units per sample (default 1)\n"
    "  --z-scale Z    mesh units per unit of height (default 1)\n"
    "  --base T       the .stl base's thickness below the lowest point, in units of height\n"
    "                 (default 5 % of the height range)\n"
    "  --triangles N  simplify the mesh to about N triangles, keeping its edge\n"
    "  --normal-map FILE  write an 8-bit RGB PNG of the tangent-space normals, green up;\n"
    "                 --directx turns green down\n"
    "  --slope-map FILE   write a 16-bit grey PNG of the slopes, 0 to 90 degrees\n"
    "  --splat-map FILE   write an RGBA PNG of four layers' weights, adding to 255: grass, rock,\n"
    "                 snow and sand by height and slope\n"
    "  --splat-rule LAYER:LO-HI:FLAT-STEEP  the heights (0 lowest to 1 highest) and slopes\n"
    "                 (degrees) where LAYER lies, such as rock:0-1:40-90\n"
    "  --tiles NxM    N tiles across and M down, written as NAME_x{i}_y{j}.EXT; neighbours share\n"
    "                 their edge samples\n"
    "  --png FILE     write the shaded terrain as an RGB PNG at the end, one pixel a sample;\n"
    "                 - writes it to standard output\n"
    "  --png-3d FILE  write the terrain seen in 3D as an RGB PNG at the end, drawn with OpenGL\n"
    "                 without a display\n"
    "  --camera A,E,D the 3D camera: azimuth and elevation in degrees (azimuth 0 looks north,\n"
    "                 elevation -89 to 89) and distance in map widths; 45,35,1.6 unless given\n"
    "                 --z-scale scales its heights too (height units per sample spacing)\n"
    "  --render-size WxH  the 3D image's size, 1 to 8192 each way; 1280x720 unless given\n"
    "  --threads N    use N threads (1 to 1024) for the parallel work; every core by default.\n"
    "                 The results are the same for any N\n"
    "  --quiet        no engine traces on standard error\n"
    "  --help         show this text\n"
    "  --version      show the version\n"
    "\n"
    "With --export - or --png -, standard output holds that file alone and the engine's output\n"
    "goes to standard error.\n"
    "\n"
    "Ctrl+C during the scripts cancels the run in progress and ends with nothing saved; a second\n"
    "Ctrl+C ends at once. Ctrl+C while a file is written lets that file finish whole, then ends\n"
    "with nothing more written.\n"
    "\n"
    "Exit status: 0 when every line succeeded, 1 when some line did not, 2 on a usage\n"
    "error, an unreadable script, a refused --open or --import, a failed --save, --export,\n"
    "--png or --png-3d or no OpenGL for --png-3d, 130 when interrupted.\n"
    "\n"
    "example:\n"
    "  vellacor-cli --seed 42 --png mountain.png examples/mountain.ts\n";

namespace
{

// Accepts the text only if all of it is one number that fits 32 bits: "12x" stops short of the
// end, "-1" and " 1" do not start with a digit, and 4294967296 is out of range.
bool parse_number(std::string_view text, std::uint32_t &number)
{
    // from_chars needs no terminating zero, which matters because a string_view may end in the
    // middle of an argument.
    const char *end = text.data() + text.size();
    auto [stop, result] = std::from_chars(text.data(), end, number);
    return !text.empty() && result == std::errc() && stop == end;
}

// The export and import options that cannot go with the files named.
bool check_exports(const options &out, std::string &error)
{
    const terrainutil::export_options &exports = out.exports;
    // --z-scale serves the 3D render as well.
    terrainutil::export_options beyond_3d = exports;
    // With --png-3d, a --z-scale is put back to its default in this copy, so "--png-3d a.png
    // --z-scale 2" does not count as using an export option and needs no --export.
    if (!out.png_3d.empty())
        beyond_3d.z_scale = terrainutil::export_options{}.z_scale;
    // True when something still differs from a default-made set of options, whichever option it
    // is.
    const bool shaped = beyond_3d != terrainutil::export_options{};
    const bool maps = !exports.normal_map.empty() || !exports.slope_map.empty() || !exports.splat_map.empty();
    // The cases go from general to particular: nothing to apply the options to, then a plain PNG
    // on standard output, which takes none, then whatever the terrain library itself finds wrong
    // with the combination.
    if (shaped && out.export_file.empty() && !maps)
        error = "the export options (--export-size, --tiles, the scales...) need --export or a map";
    else if (shaped && out.export_file == standard_output && !maps)
        error = "--export - writes the terrain as it is, without export options";
    else if (shaped)
        error = terrainutil::check_export_options(exports, out.export_file == standard_output ? "" : out.export_file);
    // Looked at only if no error was found above, so the first message is kept. Float formats hold
    // real heights already, so there are no 16-bit samples to map onto a range.
    if (error.empty() && out.import_range) {
        const auto format = terrainutil::exchange_format_of(out.import_file);
        if (!format || terrainutil::holds_floats(*format))
            error = "--import-range needs a 16-bit --import (.png, .r16 or .pgm)";
    }
    // The result is read off the message, so text left in `error` by a caller would count as a
    // failure.
    return error.empty();
}

// Comma-separated finite numbers, exactly `count` of them.
bool parse_floats(std::string_view text, float *values, int count)
{
    // For "45,35,1.6" and a count of 3, `at` starts on "45", then on "35" past the first comma,
    // then on "1.6", and ends equal to `end`. On failure, `values` may already hold the first
    // numbers.
    const char *at = text.data(), *end = text.data() + text.size();
    for (int i = 0; i < count; ++i) {
        auto [stop, result] = std::from_chars(at, end, values[i]);
        // from_chars also reads "inf" and "nan", so a successful parse does not yet mean a finite
        // number.
        if (result != std::errc() || !std::isfinite(values[i]))
            return false;
        // A comma must follow each number but the last, so "45,35" fails at the second one, where
        // the text ends.
        if (i + 1 < count && (stop == end || *stop != ','))
            return false;
        // Steps over the comma, but not after the last number, so the test below refuses trailing
        // text such as the ",2" of "45,35,1.6,2".
        at = stop + (i + 1 < count ? 1 : 0);
    }
    return at == end;
}

// Reads "1280x720" as 1280 and 720, with a small x between. Both targets may be written even when
// the result is false, so a caller must not use them then.
bool parse_size(std::string_view text, int &width, int &height)
{
    const char *end = text.data() + text.size();
    auto [x, first] = std::from_chars(text.data(), end, width);
    // The end is tested before *x is read: for "1280" there is no character left to look at.
    if (first != std::errc() || x == end || *x != 'x')
        return false;
    auto [stop, second] = std::from_chars(x + 1, end, height);
    // The parse takes a minus sign, as the targets are signed, so the lower bounds are what refuse
    // "-5x10" and "0x10".
    return second == std::errc() && stop == end && width >= 1 && width <= 8192 && height >= 1 && height <= 8192;
}

// The options of the 3D render; false with `error` set when the value is not one.
bool parse_render_option(std::string_view name, std::string_view value, options &out, std::string &error)
{
    // The value in quotes for the messages, so that an empty one still shows as "".
    std::string shown(1, '"');
    shown.append(value).append(1, '"');
    if (name == "--camera") {
        float v[3];
        // Read into a local array first, so a refused camera leaves `out` as it was. The azimuth
        // has no bounds besides being finite, since angles wrap round.
        if (!parse_floats(value, v, 3) || v[1] < -89.0f || v[1] > 89.0f || !(v[2] > 0.0f)) {
            error = "--camera needs AZIMUTH,ELEVATION,DISTANCE: degrees, degrees from -89 to 89 and map widths "
                    "above 0, not " +
                    shown;
            return false;
        }
        out.camera_azimuth = v[0];
        out.camera_elevation = v[1];
        out.camera_distance = v[2];
        return true;
    }
    // Any name other than --camera lands here as --render-size, so the caller must have asked
    // is_render_option() first.
    if (!parse_size(value, out.render_width, out.render_height)) {
        error = "--render-size needs WIDTHxHEIGHT, each from 1 to 8192, not " + shown;
        return false;
    }
    return true;
}

// Has to name just the options that parse_render_option() handles: one added here alone would be
// read as a render size.
bool is_render_option(std::string_view name)
{
    return name == "--camera" || name == "--render-size";
}

} // namespace

// A repeated file option, --size, --seed or --threads overwrites the earlier value, while scripts
// add up in the order given.
bool parse_options(int argc, char **argv, options &out, std::string &error)
{
    // Set by "--", after which even a name such as "-draft.ts" is a script.
    bool only_scripts = false;
    // Whether --camera or --render-size was given, which only a 3D render reads.
    bool framed = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-" is a script name too, standing for standard input, so it has to be caught
        // before the tests for options.
        if (only_scripts || arg == "-" || !arg.starts_with("-")) {
            out.scripts.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_scripts = true;
            continue;
        }
        // The flags are compared with the whole argument, so "--quiet=1" is not taken for --quiet.
        if (arg == "--quiet") {
            out.quiet = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        if (arg == "--version") {
            out.version = true;
            continue;
        }

        // The options that take a value, as "--name VALUE" or "--name=VALUE".
        std::string_view name = arg, value;
        bool has_value = false;
        // Splits at the first "=", so "--save=a=b" names the file "a=b". An empty value after "="
        // still counts as given and does not swallow the next argument.
        if (auto equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            has_value = true;
        }
        // The export options are read as the export command reads them.
        if (const terrainutil::export_option *exporting =
                name.starts_with("--") ? terrainutil::find_export_option(name.substr(2)) : nullptr) {
            // The argument is passed on unsplit: "--tiles=2x2" goes as one word, "--tiles 2x2" as
            // two. If a value is due but the command line ends, the single word goes on and the
            // called parser decides.
            std::vector<std::string> words{std::string(arg)};
            if (exporting->takes_value && !has_value && i + 1 < argc)
                words.emplace_back(argv[++i]);
            if (!terrainutil::parse_export_options(words, out.exports, error))
                return false;
            continue;
        }
        // Options that just store a file name share one path through the target pointer; null
        // means that the name has a branch of its own below or is unknown.
        std::string *target = name == "--open"     ? &out.open
                              : name == "--import" ? &out.import_file
                              : name == "--save"   ? &out.save
                              : name == "--export" ? &out.export_file
                              : name == "--png"    ? &out.png
                              : name == "--png-3d" ? &out.png_3d
                                                   : nullptr;
        // Asked before a value is taken, so an unknown option at the end is called unknown and not
        // said to lack a value. A new option with a value must be named here and handled above the
        // --seed code, which takes whatever is left.
        if (!target && name != "--seed" && name != "--size" && name != "--import-range" && name != "--threads" &&
            !is_render_option(name)) {
            error = "unknown option " + std::string(arg);
            return false;
        }
        if (!has_value) {
            if (i + 1 == argc) {
                error = std::string(name) + " needs a value";
                return false;
            }
            // The next argument is taken as it stands, even with a leading dash, which is what
            // lets "--export -" work.
            value = argv[++i];
        }
        if (target) {
            // An empty path means "not given" throughout the program, so storing one from
            // "--save=" would silently drop the output.
            if (value.empty()) {
                error = std::string(name) + " needs a file name";
                return false;
            }
            *target = value;
            continue;
        }
        if (name == "--size") {
            const auto size = v_gui::parse_terrain_size(value);
            if (!size) {
                error =
                    "--size needs N or WxH, each a power of two from 64 to 16384, not \"" + std::string(value) + "\"";
                return false;
            }
            out.width = size->width;
            out.height = size->height;
            continue;
        }
        if (is_render_option(name)) {
            if (!parse_render_option(name, value, out, error))
                return false;
            // Only noted here, as --png-3d may still follow; the check comes after the loop.
            framed = true;
            continue;
        }
        if (name == "--import-range") {
            // emplace() makes the range before it is parsed. A failure returns false at once, so a
            // half-read range is not used.
            if (!terrainutil::parse_import_range(value, out.import_range.emplace(), error))
                return false;
            continue;
        }
        std::uint32_t number = 0;
        if (name == "--threads") {
            // 0 is refused because run() uses it for "not given".
            if (!parse_number(value, number) || number < 1 || number > max_threads) {
                error = "--threads needs a whole number from 1 to " + std::to_string(max_threads) + ", not \"" +
                        std::string(value) + "\"";
                return false;
            }
            out.threads = number;
            continue;
        }
        // Just --seed can reach this point: all other accepted names have continued the loop or
        // returned.
        if (!parse_number(value, number)) {
            error = "--seed needs a whole number from 0 to 4294967295, not \"" + std::string(value) + "\"";
            return false;
        }
        out.seed = number;
    }
    // Two PNGs one after the other in a single stream could not be told apart by a reader. Tested
    // after the loop because the two options may come in either order.
    if (out.export_file == standard_output && out.png == standard_output) {
        error = "--export and --png cannot both write to standard output";
        return false;
    }
    // Elsewhere "-" would be a file of that name, written where none was asked for.
    for (const auto &[path, name] : {std::pair{&out.save, "--save"},
                                     {&out.png_3d, "--png-3d"},
                                     {&out.exports.normal_map, "--normal-map"},
                                     {&out.exports.slope_map, "--slope-map"},
                                     {&out.exports.splat_map, "--splat-map"}})
        if (*path == standard_output) {
            error = std::string(name) + " needs a file name: only --export and --png write to standard output (-)";
            return false;
        }
    if (framed && out.png_3d.empty()) {
        error = "--camera and --render-size need --png-3d";
        return false;
    }
    // Comes last because it weighs the export options against file names that may stand anywhere
    // on the command line.
    return check_exports(out, error);
}

} // namespace cli
