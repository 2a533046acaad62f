/*
 * Feeds the heightmap import a table of bad PNG, PGM, .r16 and .r32 files and checks both the
 * error text and that the target terrain is untouched. A table entry names the file, says how to
 * produce its content and gives a piece of the expected reason. Small helpers build the content
 * from text, zero bytes or a valid PNG that is then cut or altered. One parameterised test creates
 * the file, imports it over a known terrain and compares the terrain with a copy taken beforehand.
 */
#include <bit>

#include "exchange_fixture.h"

using terrainutil::heightfield;

namespace
{

using bytes = std::vector<unsigned char>;

bytes text(const std::string &s)
{
    return bytes(s.begin(), s.end());
}

// bytes is an alias of a std::vector, so argument-dependent lookup searches std and not this
// namespace. The operator is found because the table below sits in the same namespace.
bytes operator+(bytes a, const bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The valid starting point for the damaged PNGs. The pixels follow a fixed formula, so repeated
// calls in one run give the same bytes, which data-crc.png needs when it takes its offset from a
// second copy.
bytes grey16_png()
{
    return simplified_png(64, 64, PNG_FORMAT_LINEAR_Y);
}

// The length must be below the full size, or resize would pad with zeros instead of cutting. A cut
// to 4 leaves half of the 8-byte signature; a cut to 20 ends inside IHDR, just after the width.
bytes grey16_png_cut_to(std::size_t length)
{
    bytes b = grey16_png();
    b.resize(length);
    return b;
}

// Changes one bit without updating the chunk's CRC. Offset 18 is the third byte of the big-endian
// width, so 64 turns into 320 while the stored CRC still belongs to 64. The offset must lie inside
// b.
bytes with_byte_flipped(bytes b, std::size_t offset)
{
    b[offset] ^= 0x01;
    return b;
}

// make takes precedence over sparse_length. With a null make and a zero length no file is created,
// which is how missing.png works. reason need only occur somewhere in the message.
struct malformed_case {
    const char *name;
    bytes (*make)();
    std::uintmax_t sparse_length; // instead of make, a file of this many zero bytes without storage
    const char *reason;
};

class MalformedImport : public exchange_test, public ::testing::WithParamInterface<malformed_case>
{
};

// Each malformed file is refused with one line naming it and the reason, and the terrain stays as it was.
TEST_P(MalformedImport, IsRefusedAndLeavesTheTerrainAlone)
{
    const malformed_case &c = GetParam();
    const std::string file = path(c.name);
    if (c.make != nullptr) {
        write_bytes(file, c.make());
    } else if (c.sparse_length != 0) {
        // resize_file needs an existing file, so an empty one is created first.
        write_bytes(file, {});
        std::filesystem::resize_file(file, c.sparse_length);
    }

    heightfield hf = ramp(4, 8);
    const heightfield before = hf;
    // Cleared after the copy is taken, so that a failed import which marks the terrain as changed
    // is noticed.
    hf.dirty = false;
    std::string error;
    EXPECT_FALSE(terrainutil::import_heightmap(hf, file, error));
    // A result of 0 from rfind with start position 0 means that the message begins with this
    // prefix.
    EXPECT_EQ(error.rfind("cannot import " + file + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;

    EXPECT_FALSE(hf.dirty);
    // The sizes are asserted first because the comparison below reads 4 x 8 = 32 floats from both
    // terrains and would run past the end of a smaller one.
    ASSERT_EQ(hf.width(), before.width());
    ASSERT_EQ(hf.height(), before.height());
    // Comparing bits also tells -0.0 from 0.0, which == would treat as equal.
    EXPECT_TRUE(std::equal(hf.data(), hf.data() + 32, before.data(), [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    }));
}

// Several sizes isolate one rule. In .r16, 16 bytes are 8 samples and no square, while 18 bytes
// are 3 x 3, square but not a power of two. The huge files are square powers of two, so their size
// alone is at fault. A 2 x 2 PGM needs 8 bytes of samples, hence 7 and 9.
const malformed_case malformed_cases[] = {
    {"missing.png", nullptr, 0, "No such file or directory"},
    {"terrain.bmp", [] { return bytes(8, 0); }, 0, "unknown format"},
    // PNG
    {"text.png", [] { return text("hello, not an image"); }, 0, "not a PNG file"},
    {"signature-cut.png", [] { return grey16_png_cut_to(4); }, 0, "not a PNG file"},
    {"header-cut.png", [] { return grey16_png_cut_to(20); }, 0, "unexpected end of file"},
    {"data-cut.png",
     [] {
         bytes b = grey16_png();
         b.resize(b.size() / 2);
         return b;
     },
     0, "unexpected end of file"},
    {"end-cut.png",
     [] {
         bytes b = grey16_png();
         // These 12 bytes are the whole IEND chunk: length, type and CRC. The image data stays
         // complete, yet the file must still be refused.
         b.resize(b.size() - 12);
         return b;
     },
     0, "unexpected end of file"},
    {"header-crc.png", [] { return with_byte_flipped(grey16_png(), 18); }, 0, "the PNG is malformed"},
    {"data-crc.png", [] { return with_byte_flipped(grey16_png(), grey16_png().size() / 2); }, 0,
     "the PNG is malformed"},
    {"grey8.png", [] { return simplified_png(4, 4, PNG_FORMAT_GRAY); }, 0, "8-bit greyscale, not 16-bit greyscale"},
    {"rgb8.png", [] { return simplified_png(4, 4, PNG_FORMAT_RGB); }, 0, "8-bit RGB colour"},
    {"rgba8.png", [] { return simplified_png(4, 4, PNG_FORMAT_RGBA); }, 0, "8-bit RGB colour with alpha"},
    {"rgb16.png", [] { return simplified_png(4, 4, PNG_FORMAT_LINEAR_RGB); }, 0, "16-bit RGB colour"},
    {"grey-alpha16.png", [] { return simplified_png(4, 4, PNG_FORMAT_LINEAR_Y_ALPHA); }, 0,
     "16-bit greyscale with alpha"},
    {"uneven.png", [] { return simplified_png(3, 4, PNG_FORMAT_LINEAR_Y); }, 0, "the size 3 x 4 is not a power of two"},
    {"wide.png", [] { return simplified_png(32768, 1, PNG_FORMAT_LINEAR_Y); }, 0, "the size 32768 x 1"},
    // PGM
    {"empty.pgm", [] { return bytes{}; }, 0, "not a binary PGM file"},
    {"plain.pgm", [] { return text("P2\n2 2\n65535\n0 0 0 0\n"); }, 0, "not a binary PGM file"},
    {"bitmap.pgm", [] { return text("P4\n8 1\n") + bytes(1, 0); }, 0, "not a binary PGM file"},
    {"no-maxval.pgm", [] { return text("P5\n2 2\n"); }, 0, "the PGM header is malformed"},
    {"letters.pgm", [] { return text("P5\ntwo 2\n65535\n") + bytes(8, 0); }, 0, "the PGM header is malformed"},
    {"glued.pgm", [] { return text("P52 2\n65535\n") + bytes(8, 0); }, 0, "not a binary PGM file"},
    {"no-separator.pgm", [] { return text("P5\n2 2\n65535"); }, 0, "the PGM header is malformed"},
    {"maxval-255.pgm", [] { return text("P5\n2 2\n255\n") + bytes(4, 0); }, 0, "the PGM maxval is 255, not 65535"},
    {"maxval-1000.pgm", [] { return text("P5\n2 2\n1000\n") + bytes(8, 0); }, 0, "the PGM maxval is 1000"},
    {"uneven.pgm", [] { return text("P5\n3 4\n65535\n") + bytes(24, 0); }, 0, "the size 3 x 4 is not a power of two"},
    {"zero.pgm", [] { return text("P5\n0 4\n65535\n"); }, 0, "the size 0 x 4"},
    {"huge.pgm", [] { return text("P5\n32768 32768\n65535\n"); }, 0, "the size 32768 x 32768"},
    {"short.pgm", [] { return text("P5\n2 2\n65535\n") + bytes(7, 0); }, 0, "holds 7 bytes of samples"},
    {"long.pgm", [] { return text("P5\n2 2\n65535\n") + bytes(9, 0); }, 0, "holds 9 bytes of samples"},
    // Headerless
    {"empty.r16", [] { return bytes{}; }, 0, "holds 0 bytes, not 2 x n x n"},
    {"odd.r16", [] { return bytes(3, 0); }, 0, "holds 3 bytes"},
    {"oblong.r16", [] { return bytes(16, 0); }, 0, "holds 16 bytes"},
    {"uneven.r16", [] { return bytes(18, 0); }, 0, "holds 18 bytes"},
    {"huge.r16", nullptr, 2ull * 32768 * 32768, "holds 2147483648 bytes"},
    {"empty.r32", [] { return bytes{}; }, 0, "holds 0 bytes, not 4 x n x n"},
    {"six.r32", [] { return bytes(6, 0); }, 0, "holds 6 bytes"},
    {"oblong.r32", [] { return bytes(8, 0); }, 0, "holds 8 bytes"},
    {"huge.r32", nullptr, 4ull * 32768 * 32768, "holds 4294967296 bytes"},
};

INSTANTIATE_TEST_SUITE_P(Files, MalformedImport, ::testing::ValuesIn(malformed_cases), [](const auto &info) {
    // GoogleTest accepts letters, digits and underscores in these names, so signature-cut.png
    // becomes signature_cut_png.
    std::string name = info.param.name;
    for (char &ch : name)
        if (ch == '.' || ch == '-')
            ch = '_';
    return name;
});

} // namespace
