#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_write.h"
#include "platform/file.h"
#include "terrain/io/export_grid.h"
#include "terrain/io/map_size.h"

// Readers and writers behind exchange_format.h. Each returns the reason of its
// failure, or an empty string when it succeeded.
namespace terrainutil::exchange
{

// 16-bit samples, row after row.
struct grid16 {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint16_t> samples;
};

// Samples move through a buffer of 8192 at a time, so a large
// terrain needs no second copy of itself in bytes.
constexpr std::size_t chunk_samples = 8192;

template <class Encode>
std::string write_chunks(platform::file &out, std::size_t count, unsigned sample_bytes, Encode encode)
{
    std::vector<unsigned char> buffer(chunk_samples * sample_bytes);
    for (std::size_t start = 0; start < count; start += chunk_samples) {
        const std::size_t n = std::min(chunk_samples, count - start);
        for (std::size_t i = 0; i < n; ++i)
            encode(start + i, &buffer[i * sample_bytes]);
        errno = 0;
        if (!out.write_all(buffer.data(), n * sample_bytes))
            return platform::describe_error(errno);
    }
    return {};
}

template <class Decode>
std::string read_chunks(platform::file &in, std::size_t count, unsigned sample_bytes, Decode decode)
{
    std::vector<unsigned char> buffer(chunk_samples * sample_bytes);
    for (std::size_t start = 0; start < count; start += chunk_samples) {
        const std::size_t n = std::min(chunk_samples, count - start);
        errno = 0;
        if (!in.read_all(buffer.data(), n * sample_bytes))
            return platform::describe_error(errno);
        for (std::size_t i = 0; i < n; ++i)
            decode(start + i, &buffer[i * sample_bytes]);
    }
    return {};
}

// The side n of a square headerless file of n * n samples of `sample_bytes` each.
std::string raw_side(platform::file &in, unsigned sample_bytes, std::uint32_t &side);

std::string write_png(platform::file &out, const grid16 &grid);
std::string read_png(platform::file &in, grid16 &grid);
std::string write_pgm(platform::file &out, const grid16 &grid);
std::string read_pgm(platform::file &in, grid16 &grid);
// big_endian puts the most significant byte first.
std::string write_r16(platform::file &out, const grid16 &grid, bool big_endian = false);
std::string read_r16(platform::file &in, grid16 &grid);
std::string write_r32(platform::file &out, const float *heights, std::size_t count);
std::string read_r32(platform::file &in, std::uint32_t &side, std::vector<float> &heights);
std::string write_exr(platform::file &out, const float_grid &grid);
std::string read_exr(platform::file &in, float_grid &grid);
std::string write_tiff(platform::file &out, const float_grid &grid);
std::string read_tiff(platform::file &in, float_grid &grid);

} // namespace terrainutil::exchange
