/*
 * Exports terrains and imports them again, and pins down the exact bytes and samples in between.
 * The 16-bit formats stretch the terrain's own lowest and highest finite heights over 0 to 65535,
 * and the import spreads that scale over 0 to 1023, so heights come back unscaled when the terrain
 * spans exactly 0 to 1023. The .r32 format keeps the float bits and needs no such mapping. Further
 * tests cover what export leaves in the folder when it replaces a file, refuses a name or fails.
 */
#include <bit>
#include <cmath>
#include <limits>

#include "exchange_fixture.h"

using terrainutil::export_range;
using terrainutil::heightfield;

namespace
{

// The name doubles as file name and test name, and its extension selects the format.
struct sixteen_bit_case {
    const char *name;
    std::uint32_t width, height;
};

class SixteenBitRoundTrip : public exchange_test, public ::testing::WithParamInterface<sixteen_bit_case>
{
};

// The 16-bit formats keep each height of a 0 ... 1023 terrain to within one of the 65535 steps.
TEST_P(SixteenBitRoundTrip, KeepsEachHeightWithinOneStep)
{
    const sixteen_bit_case &c = GetParam();
    // The ramp reaches exactly 0 and 1023, the span that import restores. Another span would come
    // back stretched, and the comparison below would fail.
    const heightfield original = ramp(c.width, c.height);
    const std::string file = path(c.name);
    // Starts from values that the ramp does not contain, so the checks below show that export
    // filled them in.
    export_range range{-1.0f, -1.0f};
    std::string error;
    ASSERT_TRUE(terrainutil::export_heightmap(original, file, range, error)) << error;
    EXPECT_EQ(range.lowest, 0.0f);
    EXPECT_EQ(range.highest, 1023.0f);

    // A different size and a constant height make sure that the size and samples seen later come
    // from the file.
    heightfield back(8, 8, 5.0f);
    back.dirty = false;
    ASSERT_TRUE(terrainutil::import_heightmap(back, file, error)) << error;
    EXPECT_TRUE(back.dirty);
    ASSERT_EQ(back.width(), c.width);
    ASSERT_EQ(back.height(), c.height);
    // One step is about 0.0156 in height.
    const float step = 1023.0f / 65535.0f;
    for (std::size_t i = 0; i < std::size_t(c.width) * c.height; ++i)
        ASSERT_NEAR(back.data()[i], original.data()[i], step) << "sample " << i;
    EXPECT_EQ(back.data()[0], 0.0f);
    EXPECT_EQ(back.data()[std::size_t(c.width) * c.height - 1], 1023.0f);
    // With the exported file as the sole entry, no temporary file was left beside it.
    EXPECT_EQ(entries(), std::vector<std::string>{c.name});
}

// The .r16 cases are square because the file has no header and the side must be inferred from its
// length. upper.PNG and upper.Pgm show that the case of the extension does not matter.
INSTANTIATE_TEST_SUITE_P(Formats, SixteenBitRoundTrip,
                         ::testing::Values(sixteen_bit_case{"square.png", 64, 64},
                                           sixteen_bit_case{"wide.png", 128, 32}, sixteen_bit_case{"tall.png", 1, 16},
                                           sixteen_bit_case{"square.pgm", 64, 64},
                                           sixteen_bit_case{"wide.pgm", 128, 32},
                                           sixteen_bit_case{"square.r16", 64, 64}, sixteen_bit_case{"small.r16", 2, 2},
                                           sixteen_bit_case{"upper.PNG", 16, 16},
                                           sixteen_bit_case{"upper.Pgm", 16, 16}),
                         [](const auto &info) {
                             std::string name = info.param.name;
                             // GoogleTest does not accept a dot in a test name, so square.png
                             // becomes square_png.
                             for (char &ch : name)
                                 if (ch == '.')
                                     ch = '_';
                             return name;
                         });

using R32RoundTrip = exchange_test;

// Plants values that a conversion or a plain comparison would lose, such as negative zero, a
// denormal and a NaN, and then compares bit patterns.
TEST_F(R32RoundTrip, KeepsEveryHeightBitForBit)
{
    heightfield original = ramp(32, 32);
    original.data()[1] = -0.0f;
    original.data()[2] = -123456.75f;
    // Infinity is written to the file but stays out of the reported range, which is why the
    // highest height below is 3.0e38.
    original.data()[3] = std::numeric_limits<float>::infinity();
    // A NaN with payload bits. It is unequal even to itself, so the final loop has to compare
    // bits, which also shows that the payload survives.
    original.data()[4] = std::bit_cast<float>(0x7fc12345u);
    original.data()[5] = std::numeric_limits<float>::denorm_min();
    original.data()[6] = 3.0e38f;
    const std::string file = path("heights.r32");
    export_range range{};
    std::string error;
    ASSERT_TRUE(terrainutil::export_heightmap(original, file, range, error)) << error;
    EXPECT_EQ(range.lowest, -123456.75f);
    EXPECT_EQ(range.highest, 3.0e38f);

    heightfield back(4, 4, 1.0f);
    ASSERT_TRUE(terrainutil::import_heightmap(back, file, error)) << error;
    ASSERT_EQ(back.width(), 32u);
    ASSERT_EQ(back.height(), 32u);
    for (std::size_t i = 0; i < 32 * 32; ++i)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back.data()[i]), std::bit_cast<std::uint32_t>(original.data()[i]))
            << "sample " << i;
}

TEST_F(R32RoundTrip, WritesLittleEndianFloatsRowByRow)
{
    heightfield hf(2, 2, 0.0f);
    hf.data()[1] = 1.0f;  // (1, 0)
    hf.data()[2] = -2.0f; // (0, 1)
    export_range range{};
    std::string error;
    ASSERT_TRUE(terrainutil::export_heightmap(hf, path("a.r32"), range, error)) << error;
    // x runs fastest, so the order is 0, 1, -2, 0. 1.0f is 0x3f800000 and -2.0f is 0xc0000000,
    // both stored low byte first.
    EXPECT_EQ(read_bytes(path("a.r32")),
              (std::vector<unsigned char>{0, 0, 0, 0, 0, 0, 0x80, 0x3f, 0, 0, 0, 0xc0, 0, 0, 0, 0}));
}

// Export's mapping, read back from the headerless file.
using SixteenBitMapping = exchange_test;

// The span is 200. Height 50 lies halfway, 32767.5, and rounds to 32768; height 100 lies at three
// quarters, 49151.25, and rounds to 49151.
TEST_F(SixteenBitMapping, LowestGivesZeroAndHighestGivesFullScale)
{
    heightfield hf(2, 2, 0.0f);
    hf.data()[0] = -50.0f;
    hf.data()[1] = 150.0f;
    hf.data()[2] = 50.0f;
    hf.data()[3] = 100.0f;
    export_range range{};
    EXPECT_EQ(exported_r16(hf, range), (std::vector<std::uint16_t>{0, 65535, 32768, 49151}));
    EXPECT_EQ(range.lowest, -50.0f);
    EXPECT_EQ(range.highest, 150.0f);
}

// With lowest equal to highest the span is zero and cannot serve as a divisor, so the samples are
// expected to be 0.
TEST_F(SixteenBitMapping, FlatTerrainGivesZero)
{
    export_range range{};
    EXPECT_EQ(exported_r16(heightfield(2, 2, 100.0f), range), std::vector<std::uint16_t>(4, 0));
    EXPECT_EQ(range.lowest, 100.0f);
    EXPECT_EQ(range.highest, 100.0f);
}

// The range comes from the finite height 7 alone. NaN and negative infinity map to 0 and positive
// infinity to 65535; the 7 maps to 0 because the span is zero.
TEST_F(SixteenBitMapping, NonFiniteHeightsStayOutOfTheRange)
{
    const float inf = std::numeric_limits<float>::infinity();
    heightfield hf(2, 2, 0.0f);
    hf.data()[0] = std::numeric_limits<float>::quiet_NaN();
    hf.data()[1] = inf;
    hf.data()[2] = -inf;
    hf.data()[3] = 7.0f;
    export_range range{};
    EXPECT_EQ(exported_r16(hf, range), (std::vector<std::uint16_t>{0, 65535, 0, 0}));
    EXPECT_EQ(range.lowest, 7.0f);
    EXPECT_EQ(range.highest, 7.0f);
}

TEST_F(SixteenBitMapping, ImportSpreadsFullScaleOverTheColourBands)
{
    // Four little-endian samples: 0, 65535, 32768 and 1. Eight bytes make a 2 x 2 terrain, and
    // 32768 becomes about 511.51.
    write_bytes(path("in.r16"), {0, 0, 0xff, 0xff, 0x00, 0x80, 0x01, 0x00});
    heightfield hf;
    std::string error;
    ASSERT_TRUE(terrainutil::import_heightmap(hf, path("in.r16"), error)) << error;
    ASSERT_EQ(hf.width(), 2u);
    EXPECT_EQ(hf.data()[0], 0.0f);
    EXPECT_EQ(hf.data()[1], 1023.0f);
    EXPECT_EQ(hf.data()[2], float(32768.0 * 1023.0 / 65535.0));
    EXPECT_EQ(hf.data()[3], float(1023.0 / 65535.0));
}

TEST_F(SixteenBitMapping, ImportReadsPgmCommentsAndBigEndianSamples)
{
    // Mixes comments, a tab and newlines between the fields. The single carriage return after the
    // maxval ends the header, and the samples start at the very next byte.
    const std::string header = "P5 # written by hand\n2\t1\n# maxval follows\n65535\r";
    std::vector<unsigned char> file(header.begin(), header.end());
    // PGM samples are big-endian, so 00 01 means 1. Read the other way round it would be 256, a
    // height of about 4.
    file.insert(file.end(), {0xff, 0xff, 0x00, 0x01});
    write_bytes(path("hand.pgm"), file);
    heightfield hf;
    std::string error;
    ASSERT_TRUE(terrainutil::import_heightmap(hf, path("hand.pgm"), error)) << error;
    ASSERT_EQ(hf.width(), 2u);
    ASSERT_EQ(hf.height(), 1u);
    EXPECT_EQ(hf.data()[0], 1023.0f);
    EXPECT_EQ(hf.data()[1], float(1023.0 / 65535.0));
}

using ExchangeExport = exchange_test;

// The old file is 3 bytes long and the new one 4 x 4 x 2 = 32, so neither leftover nor appended
// bytes would go unnoticed.
TEST_F(ExchangeExport, ReplacesAnOldFile)
{
    write_bytes(path("old.r16"), {1, 2, 3});
    export_range range{};
    std::string error;
    ASSERT_TRUE(terrainutil::export_heightmap(heightfield(4, 4, 1.0f), path("old.r16"), range, error)) << error;
    EXPECT_EQ(read_bytes(path("old.r16")).size(), 32u);
    EXPECT_EQ(entries(), std::vector<std::string>{"old.r16"});
}

TEST_F(ExchangeExport, UnknownExtensionIsRefusedAndNothingWritten)
{
    // Besides an unsupported extension, these cover a name without a dot, a bare "png", and a dot
    // that belongs to the folder and not to the file.
    for (const char *name : {"terrain.tga", "terrain", "png", "dir.png/terrain"}) {
        export_range range{};
        std::string error;
        EXPECT_FALSE(terrainutil::export_heightmap(heightfield(4, 4), path(name), range, error)) << name;
        EXPECT_EQ(error.rfind("cannot export " + path(name) + ": ", 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    EXPECT_TRUE(entries().empty());
}

// A rename that cannot replace its target leaves the target and no temporary file.
TEST_F(ExchangeExport, FailedRenameLeavesNothingBehind)
{
    std::filesystem::create_directory(path("taken.png"));
    // The first target is a directory, which a file cannot replace. The second lies in a folder
    // that does not exist.
    for (const char *name : {"taken.png", "missing/folder.pgm"}) {
        export_range range{};
        std::string error;
        EXPECT_FALSE(terrainutil::export_heightmap(ramp(16, 16), path(name), range, error)) << name;
        EXPECT_EQ(error.rfind("cannot export " + path(name) + ": ", 0), 0u) << error;
    }
    // The directory from the setup must be the sole entry and still be empty, so no temporary file
    // stayed beside it or inside it.
    EXPECT_EQ(entries(), std::vector<std::string>{"taken.png"});
    EXPECT_TRUE(std::filesystem::is_empty(path("taken.png")));
}

} // namespace
