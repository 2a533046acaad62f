#include "terrain/io/terrain_maps.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <new>
#include <numbers>
#include <png.h>

#include "terrain/io/exchange_codec.h"
#include "terrain/io/exchange_format.h"

namespace terrainutil
{

namespace
{

// The slope of every sample, in rise per unit across (right) and down (rows).
struct gradient {
    double across, down;
};

class slopes
{
  public:
    slopes(const export_grid &grid, const export_options &options) : grid_(grid), options_(options)
    {
        const std::vector<float> &h = grid.samples.heights;
        bool any = false;
        for (float v : h)
            if (std::isfinite(v)) {
                lowest_ = any ? std::min(lowest_, double(v)) : v;
                highest_ = any ? std::max(highest_, double(v)) : v;
                any = true;
            }
    }

    gradient at(std::uint32_t x, std::uint32_t y) const
    {
        const std::uint32_t px = grid_.period_x, py = grid_.period_y;
        return {slope(height((x + 1) % px, y % py) - height((x + px - 1) % px, y % py)),
                slope(height(x % px, (y + 1) % py) - height(x % px, (y + py - 1) % py))};
    }
    // The height as a share of the range, 0 to 1.
    double share(std::uint32_t x, std::uint32_t y) const
    {
        return highest_ > lowest_ ? (height(x, y) - lowest_) / (highest_ - lowest_) : 0.0;
    }

  private:
    // The rise over two samples' run as a slope. Where the scales take the
    // product past a double it is worked out in an order that does not (nan
    // came of infinity over infinity); it is infinite only where it is that steep.
    double slope(double rise) const
    {
        const double g = rise * options_.z_scale / (2.0 * options_.xy_scale);
        return std::isfinite(g) ? g : rise / 2.0 * (options_.z_scale / options_.xy_scale);
    }

    double height(std::uint32_t x, std::uint32_t y) const
    {
        const float v = grid_.samples.heights[x + std::size_t(grid_.samples.width) * y];
        if (std::isnan(v) || v == -INFINITY)
            return lowest_;
        return v == INFINITY ? highest_ : v;
    }

    const export_grid &grid_;
    const export_options &options_;
    double lowest_ = 0, highest_ = 0;
};

double degrees(const gradient &g)
{
    return std::atan(std::hypot(g.across, g.down)) * 180.0 / std::numbers::pi;
}

// The normal of slope `g` and its length: (-across, -down, 1) over the root
// of the sum of squares where that fits in a double; past it the slope is
// scaled down by its steepest part first, an infinite part standing upright.
struct normal {
    double across, down, up, length;
};

normal normal_of(const gradient &g)
{
    const double length = std::sqrt(g.across * g.across + g.down * g.down + 1.0);
    if (std::isfinite(length))
        return {-g.across, -g.down, 1.0, length};
    const bool infinite = std::isinf(g.across) || std::isinf(g.down);
    const double steepest = std::max(std::fabs(g.across), std::fabs(g.down));
    const auto part = [&](double v) { return infinite ? (std::isinf(v) ? std::copysign(1.0, v) : 0.0) : v / steepest; };
    const double across = -part(g.across), down = -part(g.down), up = infinite ? 0.0 : 1.0 / steepest;
    return {across, down, up, std::hypot(across, down, up)};
}

std::uint8_t unit_byte(double v)
{
    return std::uint8_t(std::floor((std::clamp(v, -1.0, 1.0) + 1.0) / 2.0 * 255.0 + 0.5));
}

// How far `v` lies within [low, high], fading to 0 over `fade` beyond it.
double within(double v, double low, double high, double fade)
{
    return std::clamp(std::min(v - (low - fade), (high + fade) - v) / fade, 0.0, 1.0);
}

// Four weights adding to 255: each its share rounded down, the rest to the
// largest remainders, the first layer on a tie; all to the first when none applies.
std::array<std::uint8_t, 4> weights_of(const std::array<double, 4> &w)
{
    const double total = w[0] + w[1] + w[2] + w[3];
    std::array<std::uint8_t, 4> out{255, 0, 0, 0};
    if (!(total > 0))
        return out;
    std::array<double, 4> rest;
    int given = 0;
    for (int i = 0; i < 4; ++i) {
        const double exact = w[i] / total * 255.0;
        out[i] = std::uint8_t(std::floor(exact));
        rest[i] = exact - out[i];
        given += out[i];
    }
    for (; given < 255; ++given) {
        const auto most = std::max_element(rest.begin(), rest.end());
        ++out[std::size_t(most - rest.begin())];
        *most = -1;
    }
    return out;
}

std::string write_colour_png(platform::file &out, std::uint32_t width, std::uint32_t height,
                             const std::vector<std::uint8_t> &pixels, bool alpha)
{
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    header.width = width;
    header.height = height;
    header.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<std::uint8_t> png;
    if (png_image_write_to_memory(&header, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        png.resize(size);
        if (png_image_write_to_memory(&header, png.data(), &size, 0, pixels.data(), 0, nullptr)) {
            errno = 0;
            return out.write_all(png.data(), size) ? std::string() : platform::describe_error(errno);
        }
    }
    std::string reason = header.message[0] ? header.message : "the image could not be encoded";
    png_image_free(&header);
    return reason;
}

// The map of the samples in columns x and rows y.
std::string write_map(platform::file &out, map_kind kind, const slopes &s, const export_options &options, tile_span x,
                      tile_span y)
{
    const std::uint32_t w = x.last - x.first + 1, h = y.last - y.first + 1;
    if (kind == map_kind::slope) {
        exchange::grid16 grid{w, h, {}};
        grid.samples.reserve(std::size_t(w) * h);
        for (std::uint32_t j = y.first; j <= y.last; ++j)
            for (std::uint32_t i = x.first; i <= x.last; ++i)
                grid.samples.push_back(std::uint16_t(std::floor(degrees(s.at(i, j)) / 90.0 * 65535.0 + 0.5)));
        return exchange::write_png(out, grid);
    }
    const bool splat = kind == map_kind::splat;
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(w) * h * (splat ? 4 : 3));
    for (std::uint32_t j = y.first; j <= y.last; ++j)
        for (std::uint32_t i = x.first; i <= x.last; ++i) {
            const gradient g = s.at(i, j);
            if (!splat) {
                // Green up the image is against the rows' direction.
                const normal n = normal_of(g);
                const double green = options.directx ? n.down : -n.down;
                pixels.insert(pixels.end(), {unit_byte(n.across / n.length), unit_byte(green / n.length),
                                             unit_byte(n.up / n.length)});
                continue;
            }
            const double height = s.share(i, j), slope = degrees(g);
            std::array<double, 4> w4;
            for (std::size_t k = 0; k < 4; ++k) {
                const auto &layer = options.splat[k];
                w4[k] = within(height, layer.lowest, layer.highest, 0.05) *
                        within(slope, layer.flattest, layer.steepest, 5.0);
            }
            const std::array<std::uint8_t, 4> weights = weights_of(w4);
            pixels.insert(pixels.end(), weights.begin(), weights.end());
        }
    return write_colour_png(out, w, h, pixels, splat);
}

} // namespace

std::vector<asked_map> asked_maps(const export_options &options)
{
    std::vector<asked_map> maps;
    for (const asked_map &map : {asked_map{map_kind::normal, "normal map", options.normal_map},
                                 asked_map{map_kind::slope, "slope map", options.slope_map},
                                 asked_map{map_kind::splat, "splat map", options.splat_map}})
        if (!map.path.empty())
            maps.push_back(map);
    return maps;
}

bool export_map(const heightfield &hf, map_kind kind, const std::string &path, const export_options &options,
                std::string &error)
{
    std::string reason, failed = path;
    try {
        const export_grid grid = make_export_grid(hf, options);
        const slopes s(grid, options);
        const bool tiled = options.tiles_x > 1 || options.tiles_y > 1;
        if ((options.tiles_x > 1 && grid.samples.width <= options.tiles_x) ||
            (options.tiles_y > 1 && grid.samples.height <= options.tiles_y))
            reason = "the tiles need more samples than the export's " + std::to_string(grid.samples.width) + " x " +
                     std::to_string(grid.samples.height);
        // The tiles go in place together once all are written.
        platform::staged_files tiles;
        for (std::uint32_t j = 0; j < options.tiles_y && reason.empty(); ++j)
            for (std::uint32_t i = 0; i < options.tiles_x && reason.empty(); ++i) {
                failed = tiled ? tile_path(path, i, j) : path;
                reason = tiles.write(failed, [&](platform::file &out) {
                    return write_map(out, kind, s, options, tile_of(grid.samples.width, options.tiles_x, i),
                                     tile_of(grid.samples.height, options.tiles_y, j));
                });
            }
        if (reason.empty())
            reason = tiles.commit(failed);
    } catch (const std::bad_alloc &) {
        reason = "not enough memory for the map";
    }
    if (!reason.empty())
        error = "cannot write " + failed + ": " + reason;
    return reason.empty();
}

} // namespace terrainutil
