#include <cstring>

#include "exchange_fixture.h"
#include "terrain/io/export_grid.h"

using terrainutil::export_options;
using terrainutil::heightfield;

namespace
{

const std::vector<std::string> every_format = {"png", "pgm", "r16", "r32", "exr", "tif"};
const std::vector<std::string> sized_formats = {"png", "pgm", "exr", "tif"};

// Heights a 16-bit import gives, 0 and 65535 among them, so that a 16-bit
// export and import bring every one back bit for bit.
heightfield sixteen_bit_terrain(std::uint32_t width, std::uint32_t height)
{
    heightfield hf(width, height, 0.0f);
    const std::size_t n = std::size_t(width) * height;
    for (std::size_t i = 0; i < n; ++i)
        hf.data()[i] = float(double((i * 7919) % 65536) * 1023.0 / 65535.0);
    hf.data()[0] = 0.0f;
    hf.data()[n - 1] = 1023.0f;
    return hf;
}

bool same_heights(const heightfield &a, const heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), std::size_t(a.width()) * a.height() * sizeof(float)) == 0;
}

class EngineSizes : public exchange_test
{
  protected:
    // Exports `hf` at `size` as `name` and imports it into a 4 x 4 terrain.
    bool round_trip(const heightfield &hf, std::uint32_t size, const std::string &name, heightfield &back,
                    std::string &error, std::string &note)
    {
        export_options options;
        options.size = size;
        terrainutil::export_range range;
        return terrainutil::export_heightmap(hf, path(name), options, range, error) &&
               terrainutil::import_heightmap_noting(back, path(name), std::nullopt, error, note);
    }
};

// What we export at 2^k + 1 comes back as the terrain it was, bit for bit, in
// every format, and the import says what it left out.
TEST_F(EngineSizes, ExportedEngineSizesImportAsTheTerrainTheyCameFrom)
{
    for (const std::uint32_t side : {1024u, 2048u, 64u}) {
        const heightfield original = sixteen_bit_terrain(side, side);
        for (const std::string &format : every_format) {
            const std::string n = std::to_string(side + 1);
            SCOPED_TRACE(format + " at " + n);
            heightfield back(4, 4, 7.0f);
            std::string error, note;
            ASSERT_TRUE(round_trip(original, side + 1, "engine." + format, back, error, note)) << error;
            EXPECT_TRUE(same_heights(back, original));
            EXPECT_EQ(note, n + "x" + n + " is an engine size; its last row and column were left out");
        }
    }
}

// A map that is not square keeps its proportions on the way out and its size on the way back.
TEST_F(EngineSizes, NonSquareEngineSizesComeBackAsTheMap)
{
    for (const auto &[width, height] : {std::pair{1024u, 512u}, {32u, 64u}}) {
        const heightfield original = sixteen_bit_terrain(width, height);
        for (const std::string &format : sized_formats) {
            SCOPED_TRACE(format + " " + std::to_string(width) + " x " + std::to_string(height));
            heightfield back(4, 4, 7.0f);
            std::string error, note;
            ASSERT_TRUE(round_trip(original, std::max(width, height) + 1, "wide." + format, back, error, note))
                << error;
            EXPECT_TRUE(same_heights(back, original));
            EXPECT_EQ(note, std::to_string(width + 1) + "x" + std::to_string(height + 1) +
                                " is an engine size; its last row and column were left out");
        }
    }
}

// One engine side and one power of two: only the engine side loses its last sample.
TEST_F(EngineSizes, OnlyTheEngineSideLosesItsLastSample)
{
    struct one_side {
        std::uint32_t width, height;
        const char *note;
    };
    for (const one_side &c :
         {one_side{65, 64, "65x64 is an engine size; its last column was left out"},
          one_side{64, 65, "64x65 is an engine size; its last row was left out"}, one_side{64, 64, ""}}) {
        SCOPED_TRACE(c.note);
        std::vector<unsigned char> pgm;
        const std::string head = "P5\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n65535\n";
        pgm.assign(head.begin(), head.end());
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x)
                pgm.insert(pgm.end(), {0, static_cast<unsigned char>(x + 100 * (y == 64))});
        write_bytes(path("one.pgm"), pgm);
        heightfield back(4, 4, 7.0f);
        std::string error, note = "stale";
        ASSERT_TRUE(terrainutil::import_heightmap_noting(back, path("one.pgm"), std::nullopt, error, note)) << error;
        EXPECT_EQ(note, c.note);
        ASSERT_EQ(back.width(), 64u);
        ASSERT_EQ(back.height(), 64u);
        for (std::uint32_t y = 0; y < 64; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                ASSERT_EQ(back.heightat(float(x), float(y)), float(double(x) * 1023.0 / 65535.0)) << x << "," << y;
    }
}

// Sides that are neither a power of two nor an engine's are refused as before,
// 17 among them (below Unity's smallest, 33), and the terrain stays as it was.
TEST_F(EngineSizes, OtherSidesAreStillRefused)
{
    const heightfield original = sixteen_bit_terrain(1024, 1024);
    for (const std::uint32_t size : {1000u, 17u}) {
        const std::string n = std::to_string(size);
        for (const std::string &format : every_format) {
            SCOPED_TRACE(format + " at " + n);
            heightfield back(4, 4, 7.0f);
            std::string error, note;
            EXPECT_FALSE(round_trip(original, size, "odd." + format, back, error, note));
            const bool raw = format == "r16" || format == "r32";
            const std::string bytes = std::to_string(std::size_t(size) * size * (format == "r16" ? 2 : 4));
            EXPECT_NE(error.find(raw ? "the file holds " + bytes + " bytes, not"
                                     : "the size " + n + " x " + n + " is not a power of two from 1 to 16384"),
                      std::string::npos)
                << error;
            EXPECT_EQ(back.width(), 4u);
            EXPECT_EQ(back.heightat(0, 0), 7.0f);
        }
    }
}

// --export-size N gives the longer side N and the shorter its share.
TEST(ExportShape, TheShorterSideFollowsTheProportions)
{
    struct shape_case {
        std::uint32_t width, height;
        std::optional<std::uint32_t> size;
        std::uint32_t out_width, out_height, period_x, period_y;
    };
    for (const shape_case &c : {
             shape_case{2048, 1024, 1025, 1025, 513, 1024, 512},
             shape_case{1024, 2048, 1025, 513, 1025, 512, 1024},
             shape_case{2048, 1024, 2049, 2049, 1025, 2048, 1024},
             shape_case{2048, 1024, 1009, 1009, 505, 1009, 505},
             shape_case{1024, 4096, 2017, 504, 2017, 504, 2017},
             shape_case{16384, 1, 1025, 1025, 2, 1024, 1},
             shape_case{16384, 1, 1009, 1009, 1, 1009, 1},
             shape_case{1024, 1024, 1009, 1009, 1009, 1009, 1009},
             shape_case{1024, 512, std::nullopt, 1024, 512, 1024, 512},
         }) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.size.value_or(0));
        export_options options;
        options.size = c.size;
        const terrainutil::export_shape shape = terrainutil::export_shape_for(c.width, c.height, options);
        EXPECT_EQ(shape.width, c.out_width);
        EXPECT_EQ(shape.height, c.out_height);
        EXPECT_EQ(shape.period_x, c.period_x);
        EXPECT_EQ(shape.period_y, c.period_y);
    }
}

} // namespace
