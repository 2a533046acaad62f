/*
 * Packs 4-byte blue-green-red pixels into RGB rows and has libpng encode them to a file, to
 * standard output or into memory. The two writers reuse the image's own storage for the packed
 * rows and pass an encoding callback to the platform's output functions, which supply the open
 * file. encode_png leaves its image alone and works from a copy. The writers report failure as a
 * reason text, where empty means success; encode_png returns an empty vector.
 */
#include "view/png_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <png.h>
#include <unistd.h>
#include <vector>

#include "platform/atomic_write.h"

namespace v_gui
{

namespace
{

png_image rgb_header(int width, int height)
{
    // libpng's simplified API requires the structure to be zeroed and its version set before use.
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    header.width = png_uint_32(width);
    header.height = png_uint_32(height);
    header.format = PNG_FORMAT_RGB;
    return header;
}

// Encodes straight into the file, so the encoded image is never held whole.
std::string encode_into(const std::uint8_t *rgb, int width, int height, platform::file &out)
{
    // The stream gets its own descriptor, so fclose below leaves the one owned by `out` open.
    const int fd = ::dup(out.descriptor());
    std::FILE *stream = fd < 0 ? nullptr : ::fdopen(fd, "wb");
    if (!stream) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return platform::describe_error(error);
    }
    png_image header = rgb_header(width, height);
    errno = 0;
    const bool encoded = png_image_write_to_stdio(&header, stream, 0, rgb, 0, nullptr);
    // Flushing here brings out write errors still hidden in the buffer while errno can be read,
    // before the cleanup calls change it.
    const bool flushed = std::fflush(stream) == 0 && !std::ferror(stream);
    const int error = errno;
    // A failed write is told by its errno, not by libpng's "Write Error".
    std::string reason;
    if (!flushed)
        reason = platform::describe_error(error);
    else if (!encoded)
        reason = header.message[0] ? header.message : "the image could not be encoded";
    png_image_free(&header);
    // fclose stands first in the condition so that it runs in every case; its own error counts
    // only if no earlier reason was found.
    if (std::fclose(stream) != 0 && reason.empty())
        reason = platform::describe_error(errno);
    return reason;
}

// The reason the image could not be encoded and handed to `to`, or empty.
std::string write_png_to(platform::image_buffer &image, int width, int height,
                         const std::function<std::string(const std::function<std::string(platform::file &)> &)> &to)
{
    // The rows lie inside `image`, and the callback holds references to locals, so `to` must call
    // it before returning and not keep it.
    const std::uint8_t *rgb = pack_rgb(image, width, height);
    return to([&](platform::file &out) { return encode_into(rgb, width, height, out); });
}

} // namespace

// Each pixel's three bytes land at or before where its four were read.
const std::uint8_t *pack_rgb(platform::image_buffer &image, int width, int height)
{
    std::uint8_t *out = image.bits();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint8_t *p = image.pixel(x, y);
            // All three are read before anything is written, because source and target overlap.
            // For the first pixel they are the same address, and storing red in out[0] would
            // destroy the blue still needed for out[2].
            const std::uint8_t blue = p[0], green = p[1], red = p[2];
            out[0] = red;
            out[1] = green;
            out[2] = blue;
        }
    return image.bits();
}

std::vector<std::uint8_t> encode_png(const platform::image_buffer &image, int width, int height)
{
    // Widened before multiplying: 40000 x 40000 x 3 is 4.8 billion, too much for an int.
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    std::uint8_t *out = rgb.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, out += 3) {
            const std::uint8_t *p = image.pixel(x, y);
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    // Encoded once, into a buffer that grows as it needs: asking libpng for
    // the size first would compress the image twice.
    char *bytes = nullptr;
    std::size_t size = 0;
    std::FILE *stream = ::open_memstream(&bytes, &size);
    if (!stream)
        return {};
    png_image header = rgb_header(width, height);
    const bool encoded = png_image_write_to_stdio(&header, stream, 0, rgb.data(), 0, nullptr);
    png_image_free(&header);
    // The stream's buffer address and size are final only after a flush or close, so `bytes` is
    // handed to its owner after this line. The buffer has to be released with free.
    const bool closed = std::fclose(stream) == 0;
    const std::unique_ptr<char, decltype(&std::free)> owned(bytes, &std::free);
    if (!encoded || !closed)
        return {};
    return {bytes, bytes + size};
}

bool write_png(platform::image_buffer &&image, int width, int height, const std::string &path, std::string &error)
{
    const std::string reason = write_png_to(
        image, width, height, [&](const auto &write) { return platform::write_beside_then_rename(path, write); });
    if (!reason.empty())
        error = "cannot write " + path + ": " + reason;
    return reason.empty();
}

bool write_png_to_standard_output(platform::image_buffer &&image, int width, int height, std::string &error)
{
    const std::string reason = write_png_to(image, width, height, platform::write_to_standard_output);
    if (!reason.empty())
        error = "cannot write standard output: " + reason;
    return reason.empty();
}

} // namespace v_gui
