/*
 * Runs the limits on a map's sides through the file formats: powers of two up to 16384 must
 * survive a write and a read, and other sides must be refused with the terrain untouched. Helpers
 * pick the heightmap functions or the export and import ones by file extension, so one table can
 * drive several formats. Refused files are made here as bare headers, as a PNG from libpng, or as
 * a file of a chosen length.
 */
#include "exchange_fixture.h"
#include "terrain/io/heightmap_file.h"

using terrainutil::heightfield;

namespace
{

using bytes = std::vector<unsigned char>;

struct sides {
    std::uint32_t width, height;
};

std::string extension_name(const std::string &extension)
{
    return extension == ".hf" ? "heightmap" : extension.substr(1);
}

// Writes `hf` in the format of `name` and reads it back into a 4 x 4 terrain.
bool write_then_read(const heightfield &hf, const std::string &name, heightfield &back, std::string &error)
{
    // The && stops at the first failure, so `error` holds the message of the step that failed.
    if (name.ends_with(".hf"))
        return terrainutil::save_heightmap(hf, name, error) && terrainutil::open_heightmap(back, name, error);
    terrainutil::export_range range;
    return terrainutil::export_heightmap(hf, name, range, error) && terrainutil::import_heightmap(back, name, error);
}

class MapSizes : public exchange_test
{
};

// Every format takes each side up to 16384 as a power of two, non-square
// where the format holds a width and a height.
TEST_F(MapSizes, EveryFormatTakesSidesUpTo16384)
{
    const std::vector<std::pair<std::string, std::vector<sides>>> cases = {
        {".hf", {{16384, 1}, {1, 16384}, {16384, 2}, {128, 64}}},
        {".png", {{16384, 1}, {1, 16384}, {16384, 2}, {128, 64}}},
        {".pgm", {{16384, 1}, {1, 16384}, {16384, 2}, {128, 64}}},
        {".exr", {{16384, 1}, {1, 16384}, {16384, 2}, {128, 64}}},
        {".tif", {{16384, 1}, {1, 16384}, {16384, 2}, {128, 64}}},
        {".r16", {{1, 1}, {64, 64}, {128, 128}}},
        {".r32", {{1, 1}, {64, 64}, {128, 128}}},
    };
    for (const auto &[extension, sizes] : cases)
        for (const sides s : sizes) {
            SCOPED_TRACE(extension + " " + std::to_string(s.width) + " x " + std::to_string(s.height));
            // A 1 x 1 map gets a plain height instead of a ramp.
            const heightfield hf = s.width * s.height > 1 ? ramp(s.width, s.height) : heightfield(1, 1, 5.0f);
            // No case is 4 x 4, so the sizes checked below must come from the file.
            heightfield back(4, 4, 0.0f);
            std::string error;
            ASSERT_TRUE(write_then_read(hf, path(extension_name(extension) + extension), back, error)) << error;
            EXPECT_EQ(back.width(), s.width);
            EXPECT_EQ(back.height(), s.height);
        }
}

bytes text(const std::string &s)
{
    return bytes(s.begin(), s.end());
}

// Sizes alone, low byte first and with no samples after them: the refusal must come from the sizes
// before the length of the file is held against them.
bytes heightmap_header(std::uint32_t width, std::uint32_t height)
{
    bytes b;
    for (std::uint32_t v : {width, height})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return b;
}

bytes pgm_header(std::uint32_t width, std::uint32_t height)
{
    return text("P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n");
}

bool read_into(heightfield &hf, const std::string &name, std::string &error)
{
    return name.ends_with(".hf") ? terrainutil::open_heightmap(hf, name, error)
                                 : terrainutil::import_heightmap(hf, name, error);
}

// Above 16384, not a power of two or 0: refused, naming the limit, and the
// terrain stays as it was.
TEST_F(MapSizes, EveryFormatRefusesOtherSides)
{
    // 32768 is a power of two past the limit, tried on either side; 12288 is 8192 + 4096, under
    // the limit but no power of two; 3 and 0 cover small and empty sides.
    const std::vector<sides> refused = {{32768, 1}, {1, 32768}, {16384, 32768}, {3, 4}, {0, 4}, {12288, 1}};
    const std::vector<std::pair<std::string, bytes (*)(std::uint32_t, std::uint32_t)>> makers = {
        {".hf", heightmap_header},
        {".png",
         [](std::uint32_t w, std::uint32_t h) { return w && h ? simplified_png(w, h, PNG_FORMAT_LINEAR_Y) : bytes{}; }},
        {".pgm", pgm_header},
    };
    for (const auto &[extension, make] : makers)
        for (const sides s : refused) {
            // The product is taken in 64 bits. 32768 x 1 passes as 32768 samples; 16384 x 32768 is
            // 536870912, above 1048576, and is skipped.
            if (extension == ".png" && (s.width == 0 || std::uint64_t(s.width) * s.height > (1u << 20)))
                continue; // libpng writes no empty image; a huge one would only test libpng
            const std::string size = std::to_string(s.width) + " x " + std::to_string(s.height);
            SCOPED_TRACE(extension + " " + size);
            const std::string file = path("refused" + extension);
            write_bytes(file, make(s.width, s.height));
            heightfield hf(4, 4, 7.0f);
            std::string error;
            EXPECT_FALSE(read_into(hf, file, error));
            EXPECT_NE(error.find("the size " + size + " is not a power of two from 1 to 16384"), std::string::npos)
                << error;
            EXPECT_EQ(hf.width(), 4u);
            EXPECT_EQ(hf.heightat(0, 0), 7.0f);
        }
    // A headerless file's side comes from its length: 32768 is one step past the limit.
    for (const auto &[extension, sample_bytes] : {std::pair<std::string, std::uintmax_t>{".r16", 2}, {".r32", 4}}) {
        const std::string file = path("refused" + extension);
        // resize_file needs a file that exists, so an empty one is made first.
        write_bytes(file, {});
        // sample_bytes comes first to keep the product in uintmax_t: 4 * 32768 * 32768 is
        // 4294967296, one more than 32 bits hold. The added length reads as zeros without being
        // written out here.
        std::filesystem::resize_file(file, sample_bytes * 32768 * 32768);
        heightfield hf(4, 4, 7.0f);
        std::string error;
        EXPECT_FALSE(terrainutil::import_heightmap(hf, file, error));
        EXPECT_NE(error.find("for a power of two n from 1 to 16384"), std::string::npos) << error;
    }
}

} // namespace
