#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <png.h>
#include <string>
#include <vector>

#include "support/scratch_dir.h"
#include "terrain/io/exchange_format.h"

// A PNG from libpng's simplified writer, with uneven pixels so the image data is not tiny.
inline std::vector<unsigned char> simplified_png(png_uint_32 width, png_uint_32 height, png_uint_32 format)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = format;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>(i * 7919 >> 3);
    png_alloc_size_t size = 0;
    EXPECT_NE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr), 0);
    std::vector<unsigned char> out(size);
    EXPECT_NE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr), 0);
    out.resize(size);
    return out;
}

// A private folder per test, with helpers to write and read whole files.
class exchange_test : public ::testing::Test
{
  protected:
    std::string path(const std::string &name) const { return scratch_.at(name).string(); }

    static void write_bytes(const std::string &file, const std::vector<unsigned char> &bytes)
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    }

    static std::vector<unsigned char> read_bytes(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The names in the folder, to show that nothing was left beside a file.
    std::vector<std::string> entries() const { return scratch_.entries(); }

    // The samples of an .r16 export of `hf`, decoded here byte by byte.
    std::vector<std::uint16_t> exported_r16(const terrainutil::heightfield &hf, terrainutil::export_range &range)
    {
        std::string error;
        EXPECT_TRUE(terrainutil::export_heightmap(hf, path("reference.r16"), range, error)) << error;
        const std::vector<unsigned char> b = read_bytes(path("reference.r16"));
        std::vector<std::uint16_t> samples(b.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = std::uint16_t(b[2 * i] | b[2 * i + 1] << 8);
        return samples;
    }

    // Heights from exactly 0 at (0, 0) to exactly 1023 at the last sample, uneven in between.
    static terrainutil::heightfield ramp(std::uint32_t width, std::uint32_t height)
    {
        terrainutil::heightfield hf(width, height, 0.0f);
        const std::size_t n = std::size_t(width) * height;
        for (std::size_t i = 0; i < n; ++i)
            hf.data()[i] = float((i * 7919) % n) / float(n - 1) * 1023.0f;
        hf.data()[0] = 0.0f;
        hf.data()[n - 1] = 1023.0f;
        return hf;
    }

    scratch_dir scratch_{"vellacor-exchange-"};
};
