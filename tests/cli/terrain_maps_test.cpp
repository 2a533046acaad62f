#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <png.h>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "client_tools.h"

namespace
{

// 8-bit RGB or RGBA pixels as libpng reads them; empty when it cannot.
std::vector<std::uint8_t> png_pixels(const std::filesystem::path &path, bool alpha, std::uint32_t &width,
                                     std::uint32_t &height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return pixels;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        pixels.clear();
    width = image.width;
    height = image.height;
    png_image_free(&image);
    return pixels;
}

// The grey samples oiiotool prints for a one-channel image, row after row.
std::vector<double> grey_samples(const std::filesystem::path &path)
{
    const tool_result dump = run_tool("oiiotool --dumpdata " + path.string());
    std::vector<double> samples;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);)
        if (const auto colon = line.find("): "); line.find("Pixel (") != std::string::npos && colon != line.npos)
            samples.push_back(std::strtod(line.c_str() + colon + 3, nullptr));
    return samples;
}

class terrain_maps_test : public cli_test
{
  protected:
    // A flat 8 x 8 terrain but for a ridge 10 high along its last column.
    void SetUp() override
    {
        std::vector<float> heights(64, 0.0f);
        for (std::size_t y = 0; y < 8; ++y)
            heights[7 + 8 * y] = 10.0f;
        std::string bytes(heights.size() * 4, '\0');
        std::memcpy(bytes.data(), heights.data(), bytes.size());
        write_file(at("ridge.r32"), bytes);
    }

    cli_result maps(std::vector<std::string> options)
    {
        options.insert(options.begin(), {"--quiet", "--import", "ridge.r32"});
        return run(options);
    }
};

// The ridge's slopes show on both sides of it, the first column's across the
// wrap; green follows the rows for DirectX and against them for OpenGL.
TEST_F(terrain_maps_test, NormalsReadAcrossTheWrapAndDirectXFlipsGreen)
{
    ASSERT_EQ(maps({"--normal-map", "gl.png"}).status, 0);
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> gl = png_pixels(at("gl.png"), false, w, h);
    ASSERT_EQ(gl.size(), 8u * 8u * 3u);
    // Slope 5 across: the normal is (-5, 0, 1) / sqrt(26).
    const auto byte = [](double v) { return int(std::floor((v + 1) / 2 * 255 + 0.5)); };
    const int tilted = byte(5 / std::sqrt(26.0)), flat = byte(0), up = byte(1 / std::sqrt(26.0));
    for (std::size_t y = 0; y < 8; ++y) {
        const std::uint8_t *row = gl.data() + 24 * y;
        EXPECT_EQ(row[0], tilted) << y; // down the wrap from the ridge
        EXPECT_EQ(row[2], up) << y;
        EXPECT_EQ(row[3 * 6], byte(-5 / std::sqrt(26.0))) << y; // up towards it
        EXPECT_EQ(row[3 * 3], flat) << y;
        EXPECT_EQ(row[3 * 3 + 1], flat) << y;
        EXPECT_EQ(row[3 * 3 + 2], 255) << y;
    }
    // A ridge along the rows instead: green tells the two conventions apart.
    std::vector<float> heights(64, 0.0f);
    for (std::size_t x = 0; x < 8; ++x)
        heights[x + 8 * 7] = 10.0f;
    std::string bytes(heights.size() * 4, '\0');
    std::memcpy(bytes.data(), heights.data(), bytes.size());
    write_file(at("rows.r32"), bytes);
    ASSERT_EQ(run({"--quiet", "--import", "rows.r32", "--normal-map", "gl.png"}).status, 0);
    ASSERT_EQ(run({"--quiet", "--import", "rows.r32", "--normal-map", "dx.png", "--directx"}).status, 0);
    const std::vector<std::uint8_t> rows_gl = png_pixels(at("gl.png"), false, w, h);
    const std::vector<std::uint8_t> rows_dx = png_pixels(at("dx.png"), false, w, h);
    ASSERT_EQ(rows_dx.size(), rows_gl.size());
    // Row 0 falls away from the ridge above it (across the wrap): its normal leans down the image.
    EXPECT_EQ(rows_gl[1], byte(-5 / std::sqrt(26.0)));
    EXPECT_EQ(rows_dx[1], byte(5 / std::sqrt(26.0)));
    EXPECT_EQ(rows_gl[0], flat);
}

// Scales whose product passes a double make the same maps as the ratio they
// stand for, and slopes steeper than a double holds stand upright: never nan
// (which turned into a byte undefined), whatever the scales.
TEST_F(terrain_maps_test, ScalesPastADoubleStillMakeTheirSlopes)
{
    std::uint32_t w = 0, h = 0;
    const auto pixels = [&](std::vector<std::string> scales) {
        scales.insert(scales.begin(), {"--normal-map", "n.png", "--slope-map", "s.png"});
        EXPECT_EQ(maps(scales).status, 0);
        return std::make_pair(png_pixels(at("n.png"), false, w, h), png_pixels(at("s.png"), false, w, h));
    };
    EXPECT_EQ(pixels({"--xy-scale", "1e308", "--z-scale", "1e308"}), pixels({}));
    for (const char *xy : {"1e-300", "1e-160"}) {
        SCOPED_TRACE(xy);
        const auto [normals, slopes] =
            pixels({"--xy-scale", xy, "--z-scale", xy == std::string("1e-300") ? "1e300" : "1"});
        ASSERT_EQ(normals.size(), 8u * 8u * 3u);
        ASSERT_EQ(slopes.size(), normals.size());
        for (std::size_t y = 0; y < 8; ++y) {
            const std::uint8_t *row = normals.data() + 24 * y, *steep = slopes.data() + 24 * y;
            // Down the wrap from the ridge, up towards it, and flat between.
            EXPECT_EQ(std::vector<int>(row, row + 3), (std::vector<int>{255, 128, 128})) << y;
            EXPECT_EQ(std::vector<int>(row + 18, row + 21), (std::vector<int>{0, 128, 128})) << y;
            EXPECT_EQ(std::vector<int>(row + 9, row + 12), (std::vector<int>{128, 128, 255})) << y;
            EXPECT_EQ(steep[0], 255) << y;
            EXPECT_EQ(steep[18], 255) << y;
            EXPECT_EQ(steep[9], 0) << y;
        }
    }
}

TEST_F(terrain_maps_test, SlopesRunFromZeroToNinetyDegrees)
{
    ASSERT_TRUE(have_tool("oiiotool")) << "scripts/deps installs openimageio-tools";
    ASSERT_EQ(maps({"--slope-map", "s.png", "--xy-scale", "2"}).status, 0);
    const std::vector<double> samples = grey_samples(at("s.png"));
    ASSERT_EQ(samples.size(), 64u);
    // Rise 10 over a run of two samples of 2 units.
    const double steep = std::floor(std::atan(2.5) * 180 / std::numbers::pi / 90 * 65535 + 0.5);
    for (std::size_t y = 0; y < 8; ++y) {
        EXPECT_EQ(samples[8 * y + 0], steep);
        EXPECT_EQ(samples[8 * y + 6], steep);
        EXPECT_EQ(samples[8 * y + 7], 0);
        EXPECT_EQ(samples[8 * y + 3], 0);
    }
}

// Every pixel's four weights add to 255: sand low and flat, rock steep, snow
// high and flat; a rule moves a layer.
TEST_F(terrain_maps_test, SplatWeightsAddUpAndFollowTheRules)
{
    ASSERT_EQ(maps({"--splat-map", "sp.png"}).status, 0);
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> splat = png_pixels(at("sp.png"), true, w, h);
    ASSERT_EQ(splat.size(), 8u * 8u * 4u);
    for (std::size_t i = 0; i < splat.size(); i += 4)
        EXPECT_EQ(splat[i] + splat[i + 1] + splat[i + 2] + splat[i + 3], 255) << i / 4;
    const auto pixel = [&](std::size_t x, std::size_t y) {
        const std::uint8_t *p = splat.data() + 4 * (x + 8 * y);
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(3, 2), (std::vector<int>{0, 0, 0, 255})); // low and flat: sand
    EXPECT_EQ(pixel(0, 2), (std::vector<int>{0, 255, 0, 0})); // steep: rock
    EXPECT_EQ(pixel(7, 2), (std::vector<int>{0, 0, 255, 0})); // the ridge's flat top: snow

    ASSERT_EQ(
        maps({"--splat-map", "sp.png", "--splat-rule", "grass:0-0.5:0-10", "--splat-rule", "sand:0.9-1:0-10"}).status,
        0);
    splat = png_pixels(at("sp.png"), true, w, h);
    EXPECT_EQ(pixel(3, 2), (std::vector<int>{255, 0, 0, 0}));
}

// Maps cut in tiles as the heightmaps are; neighbours share their edge pixels.
TEST_F(terrain_maps_test, MapTilesShareTheirEdges)
{
    ASSERT_EQ(maps({"--normal-map", "n.png", "--tiles", "2x1", "--export-size", "9"}).status, 0);
    std::uint32_t w = 0, h = 0;
    const std::vector<std::uint8_t> left = png_pixels(at("n_x0_y0.png"), false, w, h);
    ASSERT_EQ(w, 5u);
    ASSERT_EQ(h, 9u);
    const std::vector<std::uint8_t> right = png_pixels(at("n_x1_y0.png"), false, w, h);
    ASSERT_EQ(right.size(), left.size());
    for (std::size_t y = 0; y < 9; ++y)
        EXPECT_EQ(std::memcmp(&left[(5 * y + 4) * 3], &right[5 * y * 3], 3), 0) << y;
    EXPECT_FALSE(std::filesystem::exists(at("n.png")));
}

TEST_F(terrain_maps_test, ImpossibleMapOptionsAreRefused)
{
    struct refused {
        std::vector<std::string> options;
        const char *says;
    };
    for (const refused &r : std::vector<refused>{
             {{"--directx"}, "need --export or a map"},
             {{"--directx", "--slope-map", "s.png"}, "--directx needs --normal-map"},
             {{"--splat-map", "s.png", "--splat-rule", "moss:0-1:0-90"}, "--splat-rule needs LAYER"},
             {{"--splat-map", "s.png", "--splat-rule", "rock:0-2:0-90"}, "--splat-rule needs LAYER"},
             {{"--splat-map", "s.png", "--splat-rule", "rock:0-1:50-40"}, "--splat-rule needs LAYER"},
             {{"--normal-map", "missing/n.png"}, "cannot write missing/n.png"},
         }) {
        SCOPED_TRACE(r.says);
        const cli_result result = maps(r.options);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(r.says), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(at("s.png")));
    }
}

// Maps and the 3D render are PNG files whatever they are called: another
// extension is refused in one line before any script line runs.
TEST_F(terrain_maps_test, OutputsThatArePngMustBeNamedSo)
{
    write_file(at("prints.ts"), "apply\n");
    for (const char *option : {"--normal-map", "--slope-map", "--splat-map", "--png-3d"})
        for (const char *name : {"x.jpg", "x", "x.png.tif"}) {
            SCOPED_TRACE(std::string(option) + " " + name);
            const cli_result result = maps({option, name, "prints.ts"});
            EXPECT_EQ(result.status, 2);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, std::string("vellacor-cli: cannot write ") + name + ": " + option +
                                      " writes a PNG, whose name ends in .png\n");
            EXPECT_FALSE(std::filesystem::exists(at(name)));
        }
    // Any case of the extension will do.
    const cli_result upper = maps({"--slope-map", "s.PNG"});
    EXPECT_EQ(upper.status, 0) << upper.err;
    EXPECT_TRUE(std::filesystem::exists(at("s.PNG")));
}

} // namespace
