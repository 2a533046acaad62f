/*
 * Saves a heightfield to a small binary format and loads it back, reporting a failure as one line
 * of text. Both directions share an 8-byte prefix of width and height, packed byte by byte,
 * followed by the floats copied straight from or into memory. Loading checks for a minimum length,
 * then the sizes, then the exact length those sizes demand, and touches the caller's heightfield
 * only after the last read succeeds.
 */
#include "terrain/io/heightmap_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <new>

#include "platform/atomic_write.h"
#include "platform/file.h"
#include "terrain/io/map_size.h"

namespace terrainutil
{

namespace
{

static_assert(std::endian::native == std::endian::little, "heights are written and read in host byte order");

void put_u32(unsigned char *out, std::uint32_t v)
{
    // Lowest byte first: 1024 is 0x400 and becomes 00 04 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t get_u32(const unsigned char *in)
{
    // Each byte is widened before its shift, since a byte promoted to int could reach the sign bit
    // when shifted by 24.
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 | std::uint32_t(in[3]) << 24;
}

// What a file whose first 8 bytes give no size is instead, when that shows
// at once; null otherwise. Every valid size has zero bytes, so neither case
// can be a heightmap.
const char *other_kind(const unsigned char (&header)[8])
{
    constexpr unsigned char png_signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::equal(std::begin(png_signature), std::end(png_signature), header))
        return "it is a PNG image, which import reads";
    const bool text = std::all_of(std::begin(header), std::end(header), [](unsigned char c) {
        return (c >= 0x20 && c < 0x7f) || c == '\t' || c == '\n' || c == '\r';
    });
    return text ? "it begins with text" : nullptr;
}

} // namespace

bool save_heightmap(const heightfield &hf, const std::string &path, std::string &error)
{
    std::string reason = platform::write_beside_then_rename(path, [&hf](platform::file &out) -> std::string {
        unsigned char header[8];
        put_u32(header, hf.width());
        put_u32(header + 4, hf.height());
        const std::size_t bytes = sizeof(float) * std::size_t(hf.width()) * hf.height();
        // Cleared so that a failure that sets no errno is not explained by a stale one.
        errno = 0;
        if (!out.write_all(header, sizeof header) || !out.write_all(hf.data(), bytes))
            return platform::describe_error(errno);
        return {};
    });
    if (!reason.empty())
        error = "cannot write " + path + ": " + reason;
    return reason.empty();
}

bool open_heightmap(heightfield &hf, const std::string &path, std::string &error)
{
    auto fail = [&](const std::string &reason) {
        error = "cannot open " + path + ": " + reason;
        return false;
    };

    platform::file in;
    if (std::string refusal = platform::open_regular_file(path, in); !refusal.empty())
        return fail(refusal);
    const off_t length = in.size();
    if (length < 0)
        return fail(platform::describe_error(errno));
    if (length < 8)
        return fail("the file is shorter than 8 bytes");
    unsigned char header[8];
    errno = 0;
    if (!in.read_all(header, sizeof header))
        return fail(platform::describe_error(errno));
    const std::uint32_t width = get_u32(header), height = get_u32(header + 4);
    // Checked before the multiplications below, which bounds the heights to 16384 * 16384 * 4
    // bytes, or 1 GiB.
    if (!valid_size(width) || !valid_size(height)) {
        if (const char *kind = other_kind(header))
            return fail(std::string("not a heightmap file: ") + kind);
        return fail(size_reason(width, height));
    }
    // A 1024 x 512 map needs 8 + 4 * 524288 = 2097160 bytes; both a shorter and a longer file are
    // refused.
    const std::uint64_t expected = 8 + 4 * std::uint64_t(width) * height;
    if (std::uint64_t(length) != expected)
        return fail("the file holds " + std::to_string(length) + " bytes where its size " + std::to_string(width) +
                    " x " + std::to_string(height) + " needs " + std::to_string(expected));

    std::vector<float> heights;
    try {
        // The length already matched, so a header alone cannot ask for more memory than the file
        // has bytes.
        heights.resize(std::size_t(width) * height);
    } catch (const std::bad_alloc &) {
        return fail("not enough memory");
    }
    errno = 0;
    if (!in.read_all(heights.data(), sizeof(float) * heights.size()))
        return fail(platform::describe_error(errno));
    // Last, so every refusal above leaves the old terrain in place.
    hf.assign(width, height, std::move(heights));
    hf.dirty = true;
    return true;
}

} // namespace terrainutil
