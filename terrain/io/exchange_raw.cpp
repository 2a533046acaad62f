/*
 * Writes heights as bare samples with no header, 16-bit integers or 32-bit floats, and reads them
 * back. Such a file does not state its size, so both readers first have raw_side work out the side
 * of a square from the length, and only then size their buffer for read_chunks to fill. Bytes are
 * placed by shifts, so their order does not depend on the machine. An empty string means success,
 * otherwise it is the reason for the failure.
 */
#include <bit>
#include <cerrno>
#include <cmath>

#include "terrain/io/exchange_codec.h"

namespace terrainutil::exchange
{

namespace
{

std::uint32_t little_endian_u32(const unsigned char *p)
{
    // Each byte is widened before its shift: as an int, a top byte of 0x80 or more would reach the
    // sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

} // namespace

std::string raw_side(platform::file &in, unsigned sample_bytes, std::uint32_t &side)
{
    const off_t length = in.size();
    if (length < 0)
        return platform::describe_error(errno);
    // A length has one side n, if any: a power of two or an engine side.
    const std::uint64_t samples = std::uint64_t(length) / sample_bytes;
    // 131072 bytes of 2-byte samples are 65536 samples, so n is 256. The root is rounded, hence
    // the n * n test for counts that are not squares. n is bounded before it is cut to 32 bits.
    const auto n = std::uint64_t(std::llround(std::sqrt(double(samples))));
    if (std::uint64_t(length) % sample_bytes != 0 || n * n != samples || n > largest_side + 1 ||
        !importable_side(std::uint32_t(n)))
        return "the file holds " + std::to_string(length) + " bytes, not " + std::to_string(sample_bytes) +
               " x n x n for a power of two n from 1 to " + std::to_string(largest_side);
    side = std::uint32_t(n);
    return {};
}

std::string write_r16(platform::file &out, const grid16 &grid, bool big_endian)
{
    // 0x1234 is stored as 34 12, or as 12 34 with big_endian.
    const int low = big_endian ? 1 : 0;
    return write_chunks(out, grid.samples.size(), 2, [&](std::size_t i, unsigned char *p) {
        p[low] = static_cast<unsigned char>(grid.samples[i]);
        p[1 - low] = static_cast<unsigned char>(grid.samples[i] >> 8);
    });
}

std::string read_r16(platform::file &in, grid16 &grid)
{
    std::uint32_t side = 0;
    if (std::string reason = raw_side(in, 2, side); !reason.empty())
        return reason;
    grid.width = grid.height = side;
    grid.samples.resize(std::size_t(side) * side);
    return read_chunks(in, grid.samples.size(), 2, [&](std::size_t i, const unsigned char *p) {
        grid.samples[i] = std::uint16_t(p[0] | p[1] << 8);
    });
}

std::string write_r32(platform::file &out, const float *heights, std::size_t count)
{
    return write_chunks(out, count, 4, [&](std::size_t i, unsigned char *p) {
        const auto bits = std::bit_cast<std::uint32_t>(heights[i]);
        for (int b = 0; b < 4; ++b)
            p[b] = static_cast<unsigned char>(bits >> (8 * b));
    });
}

std::string read_r32(platform::file &in, std::uint32_t &side, std::vector<float> &heights)
{
    if (std::string reason = raw_side(in, 4, side); !reason.empty())
        return reason;
    heights.resize(std::size_t(side) * side);
    return read_chunks(in, heights.size(), 4, [&](std::size_t i, const unsigned char *p) {
        heights[i] = std::bit_cast<float>(little_endian_u32(p));
    });
}

} // namespace terrainutil::exchange
