/*
 * Exports a terrain as OBJ, STL or GLB, split into tiles when asked, with the outputs staged and
 * committed as one set. Limits are checked first; then each tile is meshed, written to a staged
 * file and dropped before the next. The texture is produced on another thread where possible and
 * collected once: before the tiles for GLB, which embeds it, and after them for OBJ, which stores
 * it as a separate image. An empty string means success throughout, and `failed` is set ahead of
 * the steps so that it names the file concerned.
 */
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <future>
#include <limits>
#include <new>
#include <system_error>

#include "platform/atomic_write.h"
#include "terrain/io/mesh.h"

namespace terrainutil
{

namespace
{

using writer = std::function<std::string(platform::file &)>;

std::string write_file(platform::staged_files &files, const std::string &path, const writer &write, std::string &failed)
{
    failed = path;
    // Running out of memory while formatting becomes a reason like the others instead of leaving
    // as an exception.
    try {
        return files.write(path, write);
    } catch (const std::bad_alloc &) {
        return "not enough memory";
    }
}

std::string without_extension(const std::string &path)
{
    const std::string::size_type slash = path.rfind('/'), dot = path.rfind('.');
    // A dot counts only after the last slash: maps/a.obj loses its ending, maps.v2/a stays whole.
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? path : path.substr(0, dot);
}

// A flat terrain still gets a base one unit thick.
double base_of(const export_options &options, const export_range &range)
{
    if (options.base)
        return *options.base;
    const double span = double(range.highest) - range.lowest;
    // Five percent of the height span: 100 to 300 gives a base of 10.
    return span > 0 ? span * 0.05 : 1.0;
}

// Whether every coordinate is a finite 32-bit float, the samples apart: a
// scale beyond that would write infinities, or every sample at one place.
bool fits_floats(const float_grid &g, const export_range &range, const export_options &options, double floor)
{
    constexpr double largest = std::numeric_limits<float>::max();
    const double side = double(std::max(g.width, g.height) - 1) * options.xy_scale;
    // The largest magnitude counts, whichever its sign: a range of -500 to 200 is judged by 500
    // unless the floor lies deeper.
    const double height =
        std::max({std::fabs(double(range.lowest)), std::fabs(double(range.highest)), std::fabs(floor)});
    // Testing the scale after narrowing also refuses a positive double too small for a float,
    // which would become 0.
    return float(options.xy_scale) > 0.0f && side <= largest && height * options.z_scale <= largest;
}

} // namespace

std::string export_mesh(const export_grid &grid, exchange_format format, const std::string &path,
                        const export_options &options, const texture_source &texture, const export_range &range,
                        std::uint32_t terrain_width, std::uint32_t terrain_height, std::string &failed)
{
    failed = path;
    const float_grid &g = grid.samples;
    if (g.width < 2 || g.height < 2)
        return "a mesh needs at least 2 x 2 samples, the export has " + std::to_string(g.width) + " x " +
               std::to_string(g.height);
    // Only STL has a base, so only there does the check reach below the lowest height.
    const double floor = format == exchange_format::stl ? range.lowest - base_of(options, range) : range.lowest;
    if (!fits_floats(g, range, options, floor))
        return std::string(format == exchange_format::stl ? "xy-scale, z-scale and base" : "xy-scale and z-scale") +
               " put the mesh beyond what 32-bit floats hold";
    // The texture is shaded and encoded while the meshes are built and written.
    const bool textured = texture && format != exchange_format::stl;
    // A future from std::async waits for its running task when destroyed, so an early return below
    // does not leave the shading running.
    std::future<std::vector<std::uint8_t>> encoding;
    if (textured) {
        try {
            encoding = std::async(std::launch::async, texture);
        } catch (const std::system_error &) {
            // No thread to spare: made when it is needed.
            encoding = std::async(std::launch::deferred, texture);
        }
    }
    std::vector<std::uint8_t> png;
    const auto encoded = [&]() -> std::string {
        // No valid future means no texture, or one already collected, as get() empties it.
        if (!encoding.valid())
            return {};
        try {
            // An exception thrown by the texture source resurfaces here, on the calling thread.
            png = encoding.get();
        } catch (const std::bad_alloc &) {
            return "not enough memory for the shaded image";
        }
        return png.empty() ? "the shaded image could not be encoded" : "";
    };
    if (format == exchange_format::glb)
        if (std::string reason = encoded(); !reason.empty())
            return reason;
    const std::string stem = without_extension(path);
    // A bare name, so the reference holds when the folder is moved; all tiles refer to this one
    // library.
    const std::string library = std::filesystem::path(stem + ".mtl").filename().string();
    const std::string image = stem + "_texture.png";
    const bool tiled = options.tiles_x > 1 || options.tiles_y > 1;
    // The tiles, .mtl and texture go in place together once all are written.
    platform::staged_files files;
    for (std::uint32_t j = 0; j < options.tiles_y; ++j)
        for (std::uint32_t i = 0; i < options.tiles_x; ++i) {
            const std::string file = tiled ? tile_path(path, i, j) : path;
            failed = file;
            mesh m;
            try {
                m = surface_of(grid, tile_of(g.width, options.tiles_x, i), tile_of(g.height, options.tiles_y, j), range,
                               options, terrain_width, terrain_height);
            } catch (const std::bad_alloc &) {
                return "not enough memory for a mesh of " + std::to_string(g.width) + " x " + std::to_string(g.height) +
                       " samples";
            }
            const std::string reason = write_file(
                files, file,
                [&](platform::file &out) {
                    switch (format) {
                    case exchange_format::obj:
                        return write_obj(out, m, textured ? library : std::string());
                    case exchange_format::stl:
                        return write_stl(out, m, range.lowest, base_of(options, range), options.z_scale);
                    default:
                        // Every tile embeds the whole image, since texture coordinates span the
                        // full terrain; an empty `png` gives a bare mesh.
                        return write_glb(out, m, png);
                    }
                },
                failed);
            if (!reason.empty())
                return reason;
        }
    // The other cases are complete with their meshes; only a textured OBJ has companions to write.
    if (format != exchange_format::obj || !textured)
        return files.commit(failed);
    failed = image;
    if (std::string reason = encoded(); !reason.empty())
        return reason;
    const std::string texture_name = std::filesystem::path(image).filename().string();
    if (std::string reason = write_file(
            files, stem + ".mtl", [&](platform::file &out) { return write_mtl(out, texture_name); }, failed);
        !reason.empty())
        return reason;
    if (std::string reason = write_file(
            files, image,
            [&](platform::file &out) {
                errno = 0;
                return out.write_all(png.data(), png.size()) ? std::string() : platform::describe_error(errno);
            },
            failed);
        !reason.empty())
        return reason;
    return files.commit(failed);
}

} // namespace terrainutil
