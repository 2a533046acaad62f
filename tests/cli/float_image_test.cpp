/*
 * Sends terrain heights through the float image formats "exr" and "tif" and back, and compares the
 * files byte for byte. The parameter of the fixture picks the format, so each TEST_P runs once for
 * either extension. The usual path is a scripted run that saves a .hm and exports an image, a look
 * at or a conversion of that image by oiiotool, and an import that saves a second .hm to hold
 * against the first. Raw .r32 files stand in for the script where the test needs heights of its
 * own choosing.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "cli_run.h"
#include "client_tools.h"

namespace
{

const std::string hills_script = "use \"cf-builder\"\nset \"num-iterations\" = 30\napply\n";

// Takes the heights out of a saved .hm: an 8-byte header, then 4-byte floats. A 72-byte file gives
// (72 - 8) / 4 = 16 heights. Input shorter than the header gives none, as the unsigned subtraction
// would otherwise wrap to a huge count.
std::vector<float> heights_of(const std::string &heightmap)
{
    std::vector<float> heights(heightmap.size() < 8 ? 0 : (heightmap.size() - 8) / 4);
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (!heights.empty())
        std::memcpy(heights.data(), heightmap.data() + 8, heights.size() * 4);
    return heights;
}

// The reverse for .r32, which has no header: just the floats in the byte order of this machine.
// Copying memory keeps the payload of a NaN and the sign of a zero.
std::string r32_of(const std::vector<float> &heights)
{
    std::string bytes(heights.size() * 4, '\0');
    std::memcpy(bytes.data(), heights.data(), bytes.size());
    return bytes;
}

// The parameter is the file extension, and no other option names the format, so the extension
// alone decides what the program writes and reads.
class float_image_test : public cli_test, public ::testing::WithParamInterface<const char *>
{
  protected:
    std::string file(const std::string &stem) const { return stem + "." + GetParam(); }
};

// What oiiotool reads from our file: the terrain's lowest and highest heights,
// and the exact heights again on import.
TEST_P(float_image_test, OpenImageIoSeesTheTerrainsRangeAndImportGivesItBackBitForBit)
{
    ASSERT_TRUE(have_tool("oiiotool")) << "scripts/deps installs openimageio-tools";
    write_file(at("hills.ts"), hills_script);
    const cli_result exported = run({"--quiet", "--seed", "3", "--save", "a.hm", "--export", file("a"), "hills.ts"});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::vector<float> heights = heights_of(read_file(at("a.hm")));
    const auto [lowest, highest] = std::minmax_element(heights.begin(), heights.end());
    // On flat terrain the two range checks below could not tell the lowest height from the
    // highest.
    ASSERT_LT(*lowest, *highest);

    const tool_result stats = run_tool("oiiotool --stats " + at(file("a")).string());
    ASSERT_EQ(stats.status, 0) << stats.output;
    // No --size is given, so this also pins the default terrain of 1024 samples a side.
    EXPECT_NE(stats.output.find("1024 x 1024, 1 channel, float"), std::string::npos) << stats.output;
    // oiiotool prints six decimals.
    EXPECT_NEAR(number_after(stats.output, "Stats Min: "), *lowest, 1e-6 * std::abs(*lowest));
    EXPECT_NEAR(number_after(stats.output, "Stats Max: "), *highest, 1e-6 * std::abs(*highest));

    const cli_result imported = run({"--quiet", "--import", file("a"), "--save", "b.hm"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    // The headers are compared along with the heights, so a change of size would show too.
    EXPECT_EQ(read_file(at("b.hm")), read_file(at("a.hm")));
}

// Heights no 16-bit format can hold survive both ways, down to the sign of zero.
TEST_P(float_image_test, NonFiniteTinyAndNegativeHeightsKeepEveryBit)
{
    std::vector<float> heights{std::numeric_limits<float>::quiet_NaN(),  INFINITY, -INFINITY, -0.0f,
                               std::numeric_limits<float>::denorm_min(), -3.4e38f, 1e-30f,    1023.0f};
    // Eight odd values and eight of 7.25 make 16 samples, a 4 x 4 square. The side has to be a
    // power of two for the import to take it.
    heights.resize(16, 7.25f);
    write_file(at("odd.r32"), r32_of(heights));
    ASSERT_EQ(run({"--quiet", "--import", "odd.r32", "--export", file("odd")}).status, 0);
    const cli_result back = run({"--quiet", "--import", file("odd"), "--export", "back.r32"});
    ASSERT_EQ(back.status, 0) << back.err;
    // The bytes are compared because float comparison would mislead both ways: NaN differs from
    // itself, and -0.0 equals 0.0.
    EXPECT_EQ(read_file(at("back.r32")), read_file(at("odd.r32")));
}

// A file another program wrote: oiiotool turns ours into the other format.
TEST_P(float_image_test, ImportsTheFloatImageOpenImageIoWrites)
{
    ASSERT_TRUE(have_tool("oiiotool")) << "scripts/deps installs openimageio-tools";
    write_file(at("hills.ts"), hills_script);
    // Starting from the opposite format means that the file under test is written wholly by
    // oiiotool.
    const std::string other = std::string(GetParam()) == "exr" ? "tif" : "exr";
    ASSERT_EQ(run({"--quiet", "--seed", "3", "--save", "a.hm", "--export", "a." + other, "hills.ts"}).status, 0);
    const tool_result converted =
        run_tool("oiiotool " + at("a." + other).string() + " -d float -o " + at(file("c")).string());
    ASSERT_EQ(converted.status, 0) << converted.output;
    const cli_result imported = run({"--quiet", "--import", file("c"), "--save", "c.hm"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(read_file(at("c.hm")), read_file(at("a.hm")));
}

// Images the heightfield cannot take are refused with the file and the reason, the terrain kept.
TEST_P(float_image_test, RefusesColourSizesAndSamplesItCannotHold)
{
    ASSERT_TRUE(have_tool("oiiotool")) << "scripts/deps installs openimageio-tools";
    // An empty reason marks an image that must be accepted instead of refused.
    struct refused {
        const char *pattern;
        const char *reason;
    };
    const bool exr = std::string(GetParam()) == "exr";
    // The order matters: for exr the uint16 row is accepted and leaves x.hm behind, which would
    // fail the check for its absence in a refused row that came later.
    for (const refused &r : {
             // The same three-channel image is turned down with a different reason in each format,
             // so the expected text depends on the parameter.
             refused{"--pattern constant:color=1,2,3 4x4 3 -d float", exr ? "channels, not one" : "32-bit float"},
             refused{"--pattern constant:color=5 3x5 1 -d float", "is not a power of two"},
             refused{"--pattern constant:color=5 4x4 1 -d uint16", exr ? "" : "32-bit float"},
         }) {
        SCOPED_TRACE(r.pattern);
        const tool_result made = run_tool("oiiotool " + std::string(r.pattern) + " -o " + at(file("x")).string());
        ASSERT_EQ(made.status, 0) << made.output;
        const cli_result result = run({"--quiet", "--import", file("x"), "--save", "x.hm"});
        if (std::string(r.reason).empty()) {
            // OpenEXR has no 16-bit integers: oiiotool wrote halves, which read as floats.
            EXPECT_EQ(result.status, 0) << result.err;
            continue;
        }
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.err.starts_with("vellacor-cli: cannot import " + file("x") + ": ")) << result.err;
        EXPECT_NE(result.err.find(r.reason), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(at("x.hm")));
    }
}

TEST_F(cli_test, ExrHoldsOneFloatChannelOverTheWholeTerrain)
{
    ASSERT_TRUE(have_tool("exrheader")) << "scripts/deps installs openexr";
    ASSERT_EQ(run({"--quiet", "--export", "flat.exr"}).status, 0);
    const tool_result header = run_tool("exrheader " + at("flat.exr").string());
    ASSERT_EQ(header.status, 0) << header.output;
    EXPECT_NE(header.output.find("Y, 32-bit floating-point"), std::string::npos) << header.output;
    // The data window names its last pixel, not a size: 1023 is 1024 - 1.
    EXPECT_NE(header.output.find("dataWindow (type box2i): (0 0) - (1023 1023)"), std::string::npos) << header.output;
}

// The generator makes the extension the test's suffix. Such names must be unique and hold only
// letters, digits and underscores, so an extension with a dot would not do here.
INSTANTIATE_TEST_SUITE_P(Formats, float_image_test, ::testing::Values("exr", "tif"),
                         [](const auto &info) { return std::string(info.param); });

} // namespace
