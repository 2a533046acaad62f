#include "view/png_writer.h"

#include <cerrno>
#include <cstdint>
#include <functional>
#include <png.h>
#include <vector>

#include "platform/atomic_write.h"

namespace v_gui
{

namespace
{

// The pixels as RGB rows, from the image's blue, green, red, alpha.
std::vector<std::uint8_t> rgb_rows(const platform::image_buffer &image, int width, int height)
{
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    std::uint8_t *out = rgb.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint8_t *p = image.pixel(x, y);
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    return rgb;
}

// The encoded file, or the reason it could not be made.
std::string encode_png(const std::vector<std::uint8_t> &rgb, int width, int height, std::vector<std::uint8_t> &png)
{
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    header.width = png_uint_32(width);
    header.height = png_uint_32(height);
    header.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&header, nullptr, &size, 0, rgb.data(), 0, nullptr)) {
        png.resize(size);
        if (png_image_write_to_memory(&header, png.data(), &size, 0, rgb.data(), 0, nullptr)) {
            png.resize(size);
            return {};
        }
    }
    std::string reason = header.message[0] ? header.message : "the image could not be encoded";
    png_image_free(&header);
    return reason;
}

// The reason the image could not be encoded and handed to `to`, or empty.
std::string write_png_to(const platform::image_buffer &image, int width, int height,
                         const std::function<std::string(const std::function<std::string(platform::file &)> &)> &to)
{
    std::vector<std::uint8_t> png;
    std::string reason = encode_png(rgb_rows(image, width, height), width, height, png);
    if (!reason.empty())
        return reason;
    return to([&](platform::file &out) {
        errno = 0;
        return out.write_all(png.data(), png.size()) ? std::string() : platform::describe_error(errno);
    });
}

} // namespace

std::vector<std::uint8_t> encode_png(const platform::image_buffer &image, int width, int height)
{
    std::vector<std::uint8_t> png;
    if (!encode_png(rgb_rows(image, width, height), width, height, png).empty())
        png.clear();
    return png;
}

bool write_png(const platform::image_buffer &image, int width, int height, const std::string &path, std::string &error)
{
    const std::string reason = write_png_to(
        image, width, height, [&](const auto &write) { return platform::write_beside_then_rename(path, write); });
    if (!reason.empty())
        error = "cannot write " + path + ": " + reason;
    return reason.empty();
}

bool write_png_to_standard_output(const platform::image_buffer &image, int width, int height, std::string &error)
{
    const std::string reason = write_png_to(image, width, height, platform::write_to_standard_output);
    if (!reason.empty())
        error = "cannot write standard output: " + reason;
    return reason.empty();
}

} // namespace v_gui
