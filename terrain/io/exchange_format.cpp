#include "terrain/io/exchange_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>

#include "terrain/io/exchange_codec.h"

namespace terrainutil
{

namespace
{

using exchange::grid16;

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

std::uint16_t to_sample(float h, const export_range &range)
{
    if (std::isnan(h) || h == -INFINITY)
        return 0;
    if (h == INFINITY)
        return 65535;
    if (range.highest == range.lowest)
        return 0;
    const double t = (double(h) - range.lowest) / (double(range.highest) - range.lowest) * 65535.0;
    return static_cast<std::uint16_t>(std::floor(t + 0.5));
}

float to_height(std::uint16_t v)
{
    return static_cast<float>(double(v) * 1023.0 / 65535.0);
}

grid16 quantize(const heightfield &hf, const export_range &range)
{
    grid16 grid{hf.width(), hf.height(), std::vector<std::uint16_t>(std::size_t(hf.width()) * hf.height())};
    for (std::size_t i = 0; i < grid.samples.size(); ++i)
        grid.samples[i] = to_sample(hf.data()[i], range);
    return grid;
}

std::string write_as(exchange_format format, const heightfield &hf, const export_range &range, platform::file &out)
{
    if (format == exchange_format::r32)
        return exchange::write_r32(out, hf.data(), std::size_t(hf.width()) * hf.height());
    const grid16 grid = quantize(hf, range);
    switch (format) {
    case exchange_format::png:
        return exchange::write_png(out, grid);
    case exchange_format::pgm:
        return exchange::write_pgm(out, grid);
    default:
        return exchange::write_r16(out, grid);
    }
}

std::string read_as(exchange_format format, platform::file &in, heightfield &hf)
{
    std::uint32_t width = 0, height = 0;
    std::vector<float> heights;
    if (format == exchange_format::r32) {
        if (std::string reason = exchange::read_r32(in, width, heights); !reason.empty())
            return reason;
        height = width;
    } else {
        grid16 grid;
        std::string reason = format == exchange_format::png   ? exchange::read_png(in, grid)
                             : format == exchange_format::pgm ? exchange::read_pgm(in, grid)
                                                              : exchange::read_r16(in, grid);
        if (!reason.empty())
            return reason;
        width = grid.width;
        height = grid.height;
        heights.resize(grid.samples.size());
        for (std::size_t i = 0; i < heights.size(); ++i)
            heights[i] = to_height(grid.samples[i]);
    }
    hf.assign(width, height, std::move(heights));
    hf.dirty = true;
    return {};
}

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

std::optional<exchange_format> exchange_format_of(const std::string &path)
{
    const std::string::size_type dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos)
        return std::nullopt;
    std::string extension = path.substr(dot + 1);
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
    return std::nullopt;
}

namespace
{

using destination = std::function<std::string(const std::function<std::string(platform::file &)> &)>;

// The reason an export in `format` to `to` failed, or empty with `range` set.
std::string export_to(const heightfield &hf, exchange_format format, const destination &to, export_range &range)
{
    const export_range found = finite_range(hf.data(), std::size_t(hf.width()) * hf.height());
    std::string reason = to([&](platform::file &out) -> std::string {
        try {
            return write_as(format, hf, found, out);
        } catch (const std::bad_alloc &) {
            return "not enough memory";
        }
    });
    if (reason.empty())
        range = found;
    return reason;
}

} // namespace

bool export_heightmap(const heightfield &hf, const std::string &path, export_range &range, std::string &error)
{
    const std::optional<exchange_format> format = exchange_format_of(path);
    const std::string reason =
        !format ? unknown_format
                : export_to(
                      hf, *format, [&](const auto &write) { return platform::write_beside_then_rename(path, write); },
                      range);
    if (!reason.empty())
        error = "cannot export " + path + ": " + reason;
    return reason.empty();
}

bool export_heightmap_to_standard_output(const heightfield &hf, exchange_format format, export_range &range,
                                         std::string &error)
{
    const std::string reason = export_to(hf, format, platform::write_to_standard_output, range);
    if (!reason.empty())
        error = "cannot export to standard output: " + reason;
    return reason.empty();
}

bool import_heightmap(heightfield &hf, const std::string &path, std::string &error)
{
    const std::optional<exchange_format> format = exchange_format_of(path);
    std::string reason;
    if (!format) {
        reason = unknown_format;
    } else {
        platform::file in;
        try {
            reason = platform::open_regular_file(path, in);
            if (reason.empty())
                reason = read_as(*format, in, hf);
        } catch (const std::bad_alloc &) {
            reason = "not enough memory";
        }
    }
    if (!reason.empty())
        error = "cannot import " + path + ": " + reason;
    return reason.empty();
}

} // namespace terrainutil
