/*
 * Checks how vellacor-cli opens and saves heightmaps and writes pictures, and what is left on disk
 * when that fails. Expected heightmaps are built in memory and pictures are decoded with libpng,
 * so results are compared with something other than the program's own output. The failure tests
 * walk through tables that pair an input or an option with its exact message, and also check that
 * no script line ran and no file appeared.
 */
#include <cstdint>
#include <cstring>
#include <png.h>
#include <string>
#include <vector>

#include "cli_run.h"

namespace
{

// Puts the lowest byte first whatever the machine's byte order: 1024 is 0x400 and becomes the
// bytes 00 04 00 00.
std::string u32_bytes(std::uint32_t v)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[std::size_t(i)] = char(v >> (8 * i));
    return bytes;
}

// A heightmap file: width, height, then the heights, little-endian.
std::string heightmap(std::uint32_t width, std::uint32_t height, float value)
{
    std::string bytes = u32_bytes(width) + u32_bytes(height);
    // Width is widened to 64 bits before multiplying, so a large size cannot wrap. A 4 x 4 map
    // gives 8 + 16 * 4 = 72 bytes, the size quoted in the messages below.
    for (std::uint64_t i = 0; i < std::uint64_t(width) * height; ++i) {
        char raw[4];
        std::memcpy(raw, &value, 4);
        bytes.append(raw, 4);
    }
    return bytes;
}

// A width and height of 0 mean that decoding failed. The pixels take three bytes each, row after
// row without padding.
struct decoded_png {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

decoded_png decode_png(const std::filesystem::path &path)
{
    decoded_png image;
    png_image header{};
    // libpng requires a zeroed structure with its version set before reading begins.
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str()))
        return image;
    // The format has to be set before PNG_IMAGE_SIZE, which depends on it: 1024 x 1024 pixels at 3
    // bytes need 3145728 bytes.
    header.format = PNG_FORMAT_RGB;
    image.rgb.resize(PNG_IMAGE_SIZE(header));
    // The row stride of 0 asks libpng for tightly packed rows. Width and height are filled in only
    // on success, so a caller must check them before using rgb, which has its full size by now
    // even if reading fails.
    if (png_image_finish_read(&header, nullptr, image.rgb.data(), 0, nullptr)) {
        image.width = header.width;
        image.height = header.height;
    }
    png_image_free(&header);
    return image;
}

const std::string peak_script = "use \"cf-peak-builder\"\nset \"num-iterations\" = 20\napply\n";

TEST_F(cli_test, SeedRepeatsARunThatReseedsFromTheClock)
{
    write_file(at("peak.ts"), peak_script);
    ASSERT_EQ(run({"--quiet", "--seed", "5", "--save", "a.hm", "peak.ts"}).status, 0);
    ASSERT_EQ(run({"--quiet", "--seed", "5", "--save", "b.hm", "peak.ts"}).status, 0);
    ASSERT_EQ(run({"--quiet", "--seed", "6", "--save", "c.hm", "peak.ts"}).status, 0);
    const std::string a = read_file(at("a.hm"));
    // The 8 bytes of width and height are followed by 4 bytes for each height.
    EXPECT_EQ(a.size(), 8u + 4u * 1024 * 1024);
    EXPECT_EQ(a, read_file(at("b.hm")));
    EXPECT_NE(a, read_file(at("c.hm")));
    // Without this check, equal files for equal seeds could simply mean that the flat starting
    // terrain was saved each time.
    EXPECT_NE(a, heightmap(1024, 1024, 100.0f)) << "the tool changed the terrain";
}

TEST_F(cli_test, SeedStartsTheSequenceThatToolsContinue)
{
    const std::string builder = "use \"cf-builder\"\nset \"num-iterations\" = 20\napply\n";
    ASSERT_EQ(run({"--quiet", "--save", "unseeded.hm"}, builder).status, 0);
    ASSERT_EQ(run({"--quiet", "--seed", "1", "--save", "one.hm"}, builder).status, 0);
    ASSERT_EQ(run({"--quiet", "--seed", "2", "--save", "two.hm"}, builder).status, 0);
    // The C library starts as if seeded with 1.
    EXPECT_EQ(read_file(at("unseeded.hm")), read_file(at("one.hm")));
    // A program that ignored --seed would pass the comparison above but not this one.
    EXPECT_NE(read_file(at("one.hm")), read_file(at("two.hm")));
}

TEST_F(cli_test, OpenRefusesMalformedHeightmapsAndWritesNothing)
{
    struct row {
        const char *name;
        std::string bytes;
        std::string reason;
    };
    // Most faults are isolated: three.hm has the right length for 3 x 4, so only its size is
    // wrong, and short.hm keeps 8 + 60 = 68 of 72 bytes. The file huge.hm also lacks its heights,
    // yet the message is about the size, so the size is checked before the length.
    const row rows[] = {
        {"empty.hm", "", "the file is shorter than 8 bytes"},
        {"seven.hm", std::string(7, '\1'), "the file is shorter than 8 bytes"},
        {"zero.hm", u32_bytes(0) + u32_bytes(4), "the size 0 x 4 is not a power of two from 1 to 16384"},
        {"three.hm", heightmap(3, 4, 1.0f), "the size 3 x 4 is not a power of two from 1 to 16384"},
        {"huge.hm", u32_bytes(32768) + u32_bytes(1), "the size 32768 x 1 is not a power of two from 1 to 16384"},
        {"short.hm", heightmap(4, 4, 1.0f).substr(0, 8 + 60), "the file holds 68 bytes where its size 4 x 4 needs 72"},
        {"long.hm", heightmap(4, 4, 1.0f) + "x", "the file holds 73 bytes where its size 4 x 4 needs 72"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        write_file(at(r.name), r.bytes);
        // A script is supplied so that the empty output below shows that the refusal came before
        // its first line.
        const cli_result result =
            run({"--open", r.name, "--save", "out.hm", "--png", "out.png"}, "use \"cf-builder\"\n");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "") << "no line ran";
        EXPECT_EQ(result.err, "vellacor-cli: cannot open " + std::string(r.name) + ": " + r.reason + "\n");
        EXPECT_FALSE(std::filesystem::exists(at("out.hm")));
        EXPECT_FALSE(std::filesystem::exists(at("out.png")));
    }
    // For a file that cannot be read at all, the reason is the system's own error text.
    const cli_result missing = run({"--open", "missing.hm"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "vellacor-cli: cannot open missing.hm: No such file or directory\n");
}

TEST_F(cli_test, OpenAcceptsOtherPowerOfTwoSizesAndSaveGivesThemBack)
{
    // Width and height differ so that swapping them would change the saved header, and 42.5 is
    // exact as a float.
    const std::string small = heightmap(8, 16, 42.5f);
    write_file(at("small.hm"), small);
    const cli_result result = run({"--open", "small.hm", "--save", "again.hm"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(at("again.hm")), small);
}

TEST_F(cli_test, SaveAndPngOfTheFlatTerrain)
{
    ASSERT_EQ(run({"--save", "flat.hm", "--png", "flat.png"}).status, 0);
    EXPECT_EQ(read_file(at("flat.hm")), heightmap(1024, 1024, 100.0f));

    const std::string png = read_file(at("flat.png"));
    // A PNG starts with an 8-byte signature and a 25-byte IHDR chunk, 33 bytes together. The chunk
    // type is at 12, the width at 16, the height at 20, the bit depth at 24 and the colour type at
    // 25.
    ASSERT_GE(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png[24], 8) << "bit depth";
    EXPECT_EQ(png[25], 2) << "colour type RGB";

    const decoded_png image = decode_png(at("flat.png"));
    ASSERT_EQ(image.width, 1024u);
    ASSERT_EQ(image.height, 1024u);
    // Each step is one pixel. ASSERT stops at the first wrong one, where EXPECT could report over
    // a million.
    for (std::size_t i = 0; i < image.rgb.size(); i += 3)
        ASSERT_EQ((std::vector<int>{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]}), (std::vector<int>{90, 178, 90}))
            << "pixel " << i / 3;
    EXPECT_EQ(entries(), (std::vector<std::string>{"flat.hm", "flat.png"}));
}

TEST_F(cli_test, PngShowsTheTerrainAfterTheScript)
{
    write_file(at("low.hm"), heightmap(1024, 1024, -5.0f));
    ASSERT_EQ(run({"--open", "low.hm", "--png", "low.png"}).status, 0);
    const decoded_png image = decode_png(at("low.png"));
    // This must stop the test when decoding failed, since rgb may then be empty and the next line
    // reads its first three bytes.
    ASSERT_EQ(image.width, 1024u);
    EXPECT_EQ((std::vector<int>{image.rgb[0], image.rgb[1], image.rgb[2]}), (std::vector<int>{178, 178, 178}))
        << "below -1 is drawn light grey";
}

TEST_F(cli_test, FailedWritesLeaveTheOldFileAndNoLeftovers)
{
    write_file(at("keep.hm"), "old contents");
    // A folder cannot be replaced by a file, which makes "taken" fail, while "nowhere" is never
    // created and fails for want of a parent folder.
    std::filesystem::create_directory(at("taken"));
    struct row {
        std::vector<std::string> args;
        std::string message;
    };
    const row rows[] = {
        {{"--save", "taken"}, "vellacor-cli: cannot write taken: Is a directory\n"},
        {{"--png", "taken"}, "vellacor-cli: cannot write taken: Is a directory\n"},
        {{"--save", "nowhere/x.hm"}, "vellacor-cli: cannot write nowhere/x.hm: No such file or directory\n"},
        {{"--png", "nowhere/x.png"}, "vellacor-cli: cannot write nowhere/x.png: No such file or directory\n"},
        {{"--png-3d", "taken"}, "vellacor-cli: cannot write taken: Is a directory\n"},
        {{"--png-3d", "nowhere/x.png"}, "vellacor-cli: cannot write nowhere/x.png: No such file or directory\n"},
    };
    for (const row &r : rows) {
        const cli_result result = run(r.args, "use \"cf-builder\"\n");
        SCOPED_TRACE(r.message);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "") << "no line runs for an output that cannot be written";
        // Text before the first "vellacor-cli: " is skipped, but the message must run to the end
        // of standard error. If the prefix is absent, substr throws and the test fails.
        EXPECT_EQ(result.err.substr(result.err.find("vellacor-cli: ")), r.message);
        // Checked after each row, so a leftover is reported under the option that caused it.
        EXPECT_EQ(entries(), (std::vector<std::string>{"keep.hm", "taken"}));
    }
    EXPECT_EQ(read_file(at("keep.hm")), "old contents");
    EXPECT_TRUE(std::filesystem::is_directory(at("taken")));
}

TEST_F(cli_test, SaveReplacesAnExistingFile)
{
    write_file(at("terrain.hm"), "old contents");
    ASSERT_EQ(run({"--save", "terrain.hm"}).status, 0);
    // Comparing the whole file also shows that nothing of the old contents remains.
    EXPECT_EQ(read_file(at("terrain.hm")), heightmap(1024, 1024, 100.0f));
    EXPECT_EQ(entries(), std::vector<std::string>{"terrain.hm"});
}

// Only --export and --png write to standard output; for the other outputs
// "-" would be a file of that name, never checked before the run.
TEST_F(cli_test, OtherOutputsRefuseStandardOutput)
{
    for (const char *option : {"--save", "--png-3d", "--normal-map", "--slope-map", "--splat-map"}) {
        SCOPED_TRACE(option);
        const cli_result result = run({option, "-"}, "use \"cf-builder\"\n");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "") << "no line runs";
        EXPECT_TRUE(
            result.err.starts_with("vellacor-cli: " + std::string(option) +
                                   " needs a file name: only --export and --png write to standard output (-)\n"))
            << result.err;
        // An empty folder shows that no file named "-" was made.
        EXPECT_EQ(entries(), std::vector<std::string>{});
    }
}

} // namespace
