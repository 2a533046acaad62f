/*
 * Moves heightmaps between the terrain and files of other tools, choosing the codec by format. An
 * export builds a grid of samples from the options and finds its finite range, then passes meshes
 * on whole or writes the other formats tile by tile, scaled to 16 bits where the format needs it.
 * An import decodes into a grid of its own, turns 16-bit samples into heights, drops an engine's
 * repeated edges and only then fills the terrain. Failures travel up as a reason, empty for
 * success, and become one error line at the end.
 */
#include "terrain/io/exchange_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

#include "terrain/io/exchange_codec.h"
#include "terrain/io/mesh.h"

namespace terrainutil
{

namespace
{

using exchange::grid16;

// The first finite height sets both ends, whatever its value; without the flag a terrain wholly
// above 0 would keep 0 as its lowest. Heights 5, NaN, 3 give 5 to 5, then 3 to 5.
export_range finite_range(const float *heights, std::size_t count)
{
    bool any = false;
    export_range range{0.0f, 0.0f};
    for (std::size_t i = 0; i < count; ++i) {
        const float h = heights[i];
        if (!std::isfinite(h))
            continue;
        if (!any || h < range.lowest)
            range.lowest = h;
        if (!any || h > range.highest)
            range.highest = h;
        any = true;
    }
    return range;
}

// A finite h must lie within the range, as it does when the range was found over the same samples;
// the result then stays within 0 to 65535. With a range of 0 to 1023, 511.5 gives t = 32767.5 and
// is stored as 32768.
std::uint16_t to_sample(float h, const export_range &range)
{
    // The non-finite values go first because casting them to an integer is undefined. They also
    // come before the flat test, so +infinity gives 65535 even where all finite heights are equal.
    if (std::isnan(h) || h == -INFINITY)
        return 0;
    if (h == INFINITY)
        return 65535;
    // Equal ends would make the division below 0 / 0.
    if (range.highest == range.lowest)
        return 0;
    // Each end is widened before subtracting, since the difference of two large floats can
    // overflow to infinity.
    const double t = (double(h) - range.lowest) / (double(range.highest) - range.lowest) * 65535.0;
    return static_cast<std::uint16_t>(std::floor(t + 0.5));
}

grid16 quantize(const float_grid &samples, const export_range &range)
{
    grid16 grid{samples.width, samples.height, std::vector<std::uint16_t>(samples.heights.size())};
    for (std::size_t i = 0; i < grid.samples.size(); ++i)
        grid.samples[i] = to_sample(samples.heights[i], range);
    return grid;
}

std::string write_as(exchange_format format, const float_grid &samples, const export_range &range,
                     const export_options &options, platform::file &out)
{
    // The float formats return here, before a 16-bit copy is allocated, so the range has no effect
    // on what they store.
    switch (format) {
    case exchange_format::r32:
        return exchange::write_r32(out, samples.heights.data(), samples.heights.size());
    case exchange_format::exr:
        return exchange::write_exr(out, samples);
    case exchange_format::tif:
        return exchange::write_tiff(out, samples);
    default:
        break;
    }
    const grid16 grid = quantize(samples, range);
    switch (format) {
    case exchange_format::png:
        return exchange::write_png(out, grid);
    case exchange_format::pgm:
        return exchange::write_pgm(out, grid);
    default:
        return exchange::write_r16(out, grid, options.big_endian);
    }
}

std::string read_floats(exchange_format format, platform::file &in, float_grid &grid)
{
    if (format == exchange_format::exr)
        return exchange::read_exr(in, grid);
    if (format == exchange_format::tif)
        return exchange::read_tiff(in, grid);
    std::string reason = exchange::read_r32(in, grid.width, grid.heights);
    // A headerless file is square, so the one side read_r32 reports serves for both.
    grid.height = grid.width;
    return reason;
}

// An engine side's last row or column repeats its first: it is left out, and
// the line returned says so.
std::string leave_out_repeated_edges(float_grid &grid)
{
    // Each side is judged alone: 1025 x 512 loses its last column only and becomes 1024 x 512.
    const bool across = engine_side(grid.width), down = engine_side(grid.height);
    if (!across && !down)
        return {};
    const std::uint32_t width = grid.width - (across ? 1 : 0), height = grid.height - (down ? 1 : 0);
    // Each row moves towards the front, the first stays where it is.
    for (std::size_t y = 1; y < height; ++y) {
        // Rows are packed in ascending order, so each lands before the start of the next one still
        // to be moved. Going from 1025 columns to 1024, row 1 moves from index 1025 to 1024 and
        // row 2 from 2050 to 2048.
        const auto row = grid.heights.begin() + std::ptrdiff_t(y * grid.width);
        std::copy(row, row + width, grid.heights.begin() + std::ptrdiff_t(y * width));
    }
    grid.heights.resize(std::size_t(width) * height);
    // Worded before the grid takes its new size, because the note names the size found in the
    // file.
    const std::string note = std::to_string(grid.width) + "x" + std::to_string(grid.height) +
                             " is an engine size; its last " +
                             (across && down ? "row and column were"
                              : across       ? "column was"
                                             : "row was") +
                             " left out";
    grid.width = width;
    grid.height = height;
    return note;
}

// Everything is decoded into a local grid, so a reason returned from here leaves hf and note as
// they were. Only 16-bit samples pass through to_height; a range given for an import does not
// change the float formats.
std::string read_as(exchange_format format, platform::file &in, const std::function<float(std::uint16_t)> &to_height,
                    heightfield &hf, std::string &note)
{
    float_grid grid;
    if (holds_floats(format)) {
        if (std::string reason = read_floats(format, in, grid); !reason.empty())
            return reason;
    } else {
        grid16 samples;
        // Meshes were refused by import_with and the float formats took the branch above, which
        // leaves r16 for the last case.
        std::string reason = format == exchange_format::png   ? exchange::read_png(in, samples)
                             : format == exchange_format::pgm ? exchange::read_pgm(in, samples)
                                                              : exchange::read_r16(in, samples);
        if (!reason.empty())
            return reason;
        grid.width = samples.width;
        grid.height = samples.height;
        grid.heights.resize(samples.samples.size());
        std::transform(samples.samples.begin(), samples.samples.end(), grid.heights.begin(), to_height);
    }
    // Done after the conversion to floats, so one routine serves both kinds of format.
    note = leave_out_repeated_edges(grid);
    hf.assign(grid.width, grid.height, std::move(grid.heights));
    hf.dirty = true;
    return {};
}

// Tries 6, 7 and 8 digits and takes the first text that parses back to h; 9 digits are enough for
// any finite float. One third fails at 6 and 7 digits and comes out as 0.33333334, while 1023
// stays "1023" because %g drops trailing zeros.
std::string shortest_text(float h)
{
    char text[32];
    for (int digits = 6; digits < 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(h));
        if (std::strtof(text, nullptr) == h)
            return text;
    }
    std::snprintf(text, sizeof text, "%.9g", double(h));
    return text;
}

} // namespace

std::string range_text(const export_range &range)
{
    return "lowest " + shortest_text(range.lowest) + ", highest " + shortest_text(range.highest);
}

// write_as lists the same three formats in its own switch, and read_floats takes whatever is not
// exr or tif as r32, so a new float format has to be added in all three places.
bool holds_floats(exchange_format format)
{
    return format == exchange_format::r32 || format == exchange_format::exr || format == exchange_format::tif;
}

// export_heightmap hands these formats to export_mesh instead of write_as, and import_with refuses
// them before opening the file.
bool is_mesh(exchange_format format)
{
    return format == exchange_format::obj || format == exchange_format::stl || format == exchange_format::glb;
}

std::string tile_path(const std::string &path, std::uint32_t i, std::uint32_t j)
{
    // A dot before the last slash belongs to a directory, so the suffix then goes at the end:
    // "a.b/hill" gives "a.b/hill_x0_y0", while "maps/hill.png" for tile (1, 0) gives
    // "maps/hill_x1_y0.png".
    const std::string::size_type slash = path.rfind('/');
    std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = path.size();
    return path.substr(0, dot) + "_x" + std::to_string(i) + "_y" + std::to_string(j) + path.substr(dot);
}

std::optional<exchange_format> exchange_format_of(const std::string &path)
{
    // A slash after the last dot means the dot is in a directory's name and the file has no
    // extension.
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::nullopt;
    std::string extension = path.substr(dot + 1);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast to unsigned char.
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png")
        return exchange_format::png;
    if (extension == "r16")
        return exchange_format::r16;
    if (extension == "r32")
        return exchange_format::r32;
    if (extension == "pgm")
        return exchange_format::pgm;
    if (extension == "exr")
        return exchange_format::exr;
    if (extension == "tif")
        return exchange_format::tif;
    if (extension == "obj")
        return exchange_format::obj;
    if (extension == "stl")
        return exchange_format::stl;
    if (extension == "glb")
        return exchange_format::glb;
    return std::nullopt;
}

namespace
{

using destination = std::function<std::string(const std::function<std::string(platform::file &)> &)>;

// Writes `samples` to one destination: the reason of a failure, or empty.
std::string write_one(const float_grid &samples, exchange_format format, const export_options &options,
                      const export_range &range, const destination &to)
{
    // Running out of memory is caught inside the callback, so the destination receives it as a
    // reason, like any failed write, and not as an exception passing through it.
    return to([&](platform::file &out) -> std::string {
        try {
            return write_as(format, samples, range, options, out);
        } catch (const std::bad_alloc &) {
            return "not enough memory";
        }
    });
}

// The samples to export, or the reason there are none.
std::string samples_for(const heightfield &hf, const export_options &options, export_grid &grid)
{
    // This reference stays good across the assignment below, which replaces the contents of grid
    // and not the object.
    const float_grid &samples = grid.samples;
    try {
        grid = make_export_grid(hf, options);
    } catch (const std::bad_alloc &) {
        // The grid was not filled, so the size for the message is worked out again from the
        // options.
        const export_shape shape = export_shape_for(hf.width(), hf.height(), options);
        return "not enough memory for " + std::to_string(shape.width) + " x " + std::to_string(shape.height) +
               " samples";
    }
    // Every tile holds at least two samples each way.
    if ((options.tiles_x > 1 && samples.width <= options.tiles_x) ||
        (options.tiles_y > 1 && samples.height <= options.tiles_y))
        return std::to_string(options.tiles_x) + "x" + std::to_string(options.tiles_y) + " tiles need more than " +
               std::to_string(options.tiles_x) + " x " + std::to_string(options.tiles_y) + " samples, the export has " +
               std::to_string(samples.width) + " x " + std::to_string(samples.height);
    return {};
}

} // namespace

bool export_heightmap(const heightfield &hf, const std::string &path, export_range &range, std::string &error)
{
    return export_heightmap(hf, path, export_options{}, range, error);
}

bool export_heightmap(const heightfield &hf, const std::string &path, const export_options &options,
                      export_range &range, std::string &error)
{
    return export_heightmap(hf, path, options, {}, range, error);
}

// The other two overloads end up here. The caller's range is set only after everything has
// succeeded, and error is written only on failure.
bool export_heightmap(const heightfield &hf, const std::string &path, const export_options &options,
                      const texture_source &texture, export_range &range, std::string &error)
{
    const std::optional<exchange_format> format = exchange_format_of(path);
    export_grid grid;
    const float_grid &samples = grid.samples;
    // The name is checked first, so an unknown format costs no sampling of the terrain.
    std::string reason = !format ? unknown_format : samples_for(hf, options, grid);
    // Names the path itself for failures that come before any file is written.
    std::string failed = path;
    if (reason.empty() && is_mesh(*format)) {
        const export_range found = finite_range(samples.heights.data(), samples.heights.size());
        reason = export_mesh(grid, *format, path, options, texture, found, hf.width(), hf.height(), failed);
        if (reason.empty())
            range = found;
    } else if (reason.empty()) {
        // Found over the whole grid before it is cut, so all tiles share one scale and equal
        // heights get equal 16-bit values in neighbouring tiles.
        const export_range found = finite_range(samples.heights.data(), samples.heights.size());
        const bool tiled = options.tiles_x > 1 || options.tiles_y > 1;
        // The tiles go in place together once all are written.
        platform::staged_files tiles;
        // Both loops stop at the first reason. An export without tiles makes a single pass and
        // writes path itself.
        for (std::uint32_t j = 0; j < options.tiles_y && reason.empty(); ++j)
            for (std::uint32_t i = 0; i < options.tiles_x && reason.empty(); ++i) {
                const std::string file = tiled ? tile_path(path, i, j) : path;
                const auto to = [&](const auto &write) { return tiles.write(file, write); };
                // The cut tile is a temporary that ends with this statement, so one tile's copy is
                // held at a time; an untiled export uses the samples without copying them.
                reason = tiled ? write_one(cut(samples, tile_of(samples.width, options.tiles_x, i),
                                               tile_of(samples.height, options.tiles_y, j)),
                                           *format, options, found, to)
                               : write_one(samples, *format, options, found, to);
                // Set after each write, so when the loops stop on a failure it names the file that
                // failed.
                failed = file;
            }
        // Commit is reached only when no write gave a reason.
        if (reason.empty())
            reason = tiles.commit(failed);
        if (reason.empty())
            range = found;
    }
    if (!reason.empty())
        error = "cannot export " + failed + ": " + reason;
    return reason.empty();
}

bool export_heightmap_to_standard_output(const heightfield &hf, exchange_format format, export_range &range,
                                         std::string &error)
{
    export_grid grid;
    // Default options are used both here and for the write, and the whole grid goes out as one
    // image.
    std::string reason = samples_for(hf, {}, grid);
    const float_grid &samples = grid.samples;
    if (reason.empty()) {
        const export_range found = finite_range(samples.heights.data(), samples.heights.size());
        reason = write_one(samples, format, {}, found, platform::write_to_standard_output);
        if (reason.empty())
            range = found;
    }
    if (!reason.empty())
        error = "cannot export to standard output: " + reason;
    return reason.empty();
}

namespace
{

float to_height(std::uint16_t v)
{
    // Multiplying before dividing keeps the top exact: 65535 * 1023 / 65535 is 1023. A sample of
    // 32768 gives about 511.508.
    return static_cast<float>(double(v) * 1023.0 / 65535.0);
}

// The shared path of all the imports, which differ only in how a 16-bit sample becomes a height.
// The parameter to_height hides the function of that name above.
bool import_with(heightfield &hf, const std::string &path, const std::function<float(std::uint16_t)> &to_height,
                 std::string &error, std::string &note)
{
    // Cleared before anything can fail, so a note from an earlier import does not outlive this
    // one.
    note.clear();
    const std::optional<exchange_format> format = exchange_format_of(path);
    std::string reason;
    if (!format) {
        reason = unknown_format;
    } else if (is_mesh(*format)) {
        reason = "meshes are written, not read";
    } else {
        platform::file in;
        try {
            reason = platform::open_regular_file(path, in);
            if (reason.empty())
                reason = read_as(*format, in, to_height, hf, note);
        } catch (const std::bad_alloc &) {
            reason = "not enough memory";
        }
    }
    if (!reason.empty())
        error = "cannot import " + path + ": " + reason;
    return reason.empty();
}

float in_range(std::uint16_t v, const import_range &range)
{
    // With a range of 10 to 20, 0 gives 10, 13107 gives 12 and 65535 gives 20.
    return static_cast<float>(range.lowest + double(v) * (range.highest - range.lowest) / 65535.0);
}

} // namespace

bool import_heightmap(heightfield &hf, const std::string &path, std::string &error)
{
    // The note is dropped here, so this caller is not told when an edge was left out.
    std::string note;
    return import_with(hf, path, to_height, error, note);
}

bool import_heightmap_in_range(heightfield &hf, const std::string &path, const import_range &range, std::string &error)
{
    std::string note;
    // The lambda may hold range by reference because the import is finished before this function
    // returns.
    return import_with(
        hf, path, [&](std::uint16_t v) { return in_range(v, range); }, error, note);
}

bool import_heightmap_noting(heightfield &hf, const std::string &path, const std::optional<import_range> &range,
                             std::string &error, std::string &note)
{
    // The lambda below dereferences range, so the empty case has to leave first.
    if (!range)
        return import_with(hf, path, to_height, error, note);
    return import_with(
        hf, path, [&](std::uint16_t v) { return in_range(v, *range); }, error, note);
}

} // namespace terrainutil
