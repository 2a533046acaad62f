/*
 * Checks --size from both ends: accepted values must give a flat heightmap and a PNG with exactly
 * those sides, and refused ones must end with status 2, a fixed message and no output file. The
 * saved file is read as raw bytes, with its sides taken from the first eight, while libpng reads
 * the sides of the image.
 */
#include <cstdint>
#include <png.h>
#include <string>
#include <vector>

#include "cli_run.h"

namespace
{

// Reads four bytes, lowest first: 00 40 00 00 gives 0x40 << 8 = 16384. The cast to unsigned char
// keeps a byte such as 0x80 from being sign-extended over the higher bits. The caller makes sure
// that four bytes follow the offset.
std::uint32_t u32_at(const std::string &bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(static_cast<unsigned char>(bytes[offset + std::size_t(i)])) << (8 * i);
    return v;
}

// The sides of a PNG as libpng reads its header; 0 x 0 when it cannot.
std::pair<std::uint32_t, std::uint32_t> png_sides(const std::filesystem::path &path)
{
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&header, path.c_str()))
        return {0, 0};
    // Only the header was read, so libpng's state has to be released here; no finishing read does
    // it.
    png_image_free(&header);
    return {header.width, header.height};
}

TEST_F(cli_test, SizeMakesTheFlatStartOfThatSizeAndThePngShowsAllOfIt)
{
    struct row {
        std::string value;
        std::uint32_t width, height;
    };
    const row rows[] = {
        {"64", 64, 64}, {"128x64", 128, 64}, {"64x128", 64, 128}, {"16384x64", 16384, 64}, {"64x16384", 64, 16384},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.value);
        const cli_result result = run({"--quiet", "--size", r.value, "--save", "flat.hm", "--png", "flat.png"});
        ASSERT_EQ(result.status, 0) << result.err;
        const std::string saved = read_file(at("flat.hm"));
        // For 16384x64 this is 8 + 4 * 1048576 = 4194312 bytes.
        ASSERT_EQ(saved.size(), 8u + 4u * std::size_t(r.width) * r.height);
        EXPECT_EQ(u32_at(saved, 0), r.width);
        EXPECT_EQ(u32_at(saved, 4), r.height);
        const float start = 100.0f;
        // The last four bytes are the last height, compared bit for bit with 100.
        EXPECT_EQ(saved.compare(saved.size() - 4, 4, reinterpret_cast<const char *>(&start), 4), 0);
        EXPECT_EQ(png_sides(at("flat.png")), std::make_pair(r.width, r.height));
    }
    // Covers the form with an equals sign too, and pins the default size to 1024.
    ASSERT_EQ(run({"--quiet", "--size=1024", "--save", "sized.hm"}).status, 0);
    ASSERT_EQ(run({"--quiet", "--save", "default.hm"}).status, 0);
    EXPECT_EQ(read_file(at("sized.hm")), read_file(at("default.hm")));
}

TEST_F(cli_test, SizeRefusesWhatIsNoPowerOfTwoFrom64To16384)
{
    // Beside sizes out of range or not powers of two, these are near misses in form: a missing or
    // third side, a sign, a space, an exponent, a capital X and nothing at all.
    for (const std::string value : {"32", "63", "100", "0", "32768", "16384x32768", "32x64", "1024x100", "64x", "x64",
                                    "64x64x64", "-64", "+64", " 64", "1e3", "64X64", ""}) {
        SCOPED_TRACE(value);
        const cli_result result = run({"--size", value, "--save", "never.hm"});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "vellacor-cli: --size needs N or WxH, each a power of two from 64 to 16384, not \"" +
                                  value + "\"\nTry 'vellacor-cli --help' for more information.\n");
        EXPECT_FALSE(std::filesystem::exists(at("never.hm")));
    }
    EXPECT_EQ(run({"--size"}).err,
              "vellacor-cli: --size needs a value\nTry 'vellacor-cli --help' for more information.\n");
}

} // namespace
