/*
 * Builds 16-bit greyscale PNGs in memory with libpng's low-level writer and checks how the import
 * handles Adam7 files, whole and cut short. A formula gives the sample for a position, so the
 * encoder and the comparison share one source of truth and no reference image is needed. The
 * generator lays out the pixels, hands libpng a callback that collects the output in a vector, and
 * leaves the calls that may jump out to a separate function. The tests write the resulting bytes
 * to the scratch folder and import them from there.
 */
#include <csetjmp>
#include <png.h>

#include "exchange_fixture.h"

namespace
{

// Different factors for x and y make a swapped or shifted position show: (1, 0) gives 138 and (0,
// 1) gives 984. Large images wrap modulo 65536, so (255, 127) gives 157491 - 131072 = 26419.
std::uint16_t sample_at(std::uint32_t x, std::uint32_t y)
{
    return std::uint16_t(x * 131 + y * 977 + 7);
}

// libpng hands over its output piece by piece, so each call must add to the end. The io pointer is
// the vector that grey16 registered with png_set_write_fn.
void append(png_structp png, png_bytep data, size_t length)
{
    auto *out = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Nothing with a destructor lives in this frame: libpng leaves it by longjmp on an error.
bool encode(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, int interlace,
            const std::vector<png_bytep> *rows)
{
    // setjmp returns 0 when first called; a later libpng error comes back here with a nonzero
    // value. It must therefore run before the writing calls.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, width, height, 16, PNG_COLOR_TYPE_GRAY, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // png_write_image makes the Adam7 passes itself from full rows, so the same row table serves
    // both interlace settings.
    png_write_image(png, const_cast<png_bytepp>(rows->data()));
    png_write_end(png, info);
    return true;
}

// A 16-bit greyscale PNG of sample_at, written by libpng with or without Adam7.
std::vector<unsigned char> grey16(std::uint32_t width, std::uint32_t height, int interlace)
{
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> pixels(std::size_t(width) * height * 2);
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // The rows point into pixels, which must keep its size until encoding is done.
        rows[y] = pixels.data() + std::size_t(y) * width * 2;
        for (std::uint32_t x = 0; x < width; ++x) {
            // PNG stores 16-bit samples high byte first, so 984 (0x03d8) becomes 03 d8.
            rows[y][2 * x] = static_cast<unsigned char>(sample_at(x, y) >> 8);
            rows[y][2 * x + 1] = static_cast<unsigned char>(sample_at(x, y));
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, append, nullptr);
    const bool written = encode(png, info, width, height, interlace, &rows);
    // Reached on success and on failure alike, so the libpng structs are released before the
    // result is checked.
    png_destroy_write_struct(&png, &info);
    EXPECT_TRUE(written);
    return bytes;
}

struct interlaced_size {
    std::uint32_t width, height;
};

class InterlacedPng : public exchange_test, public ::testing::WithParamInterface<interlaced_size>
{
};

// Every sample lands where it belongs, whichever of the seven passes brought
// it, including sizes where some passes are empty.
TEST_P(InterlacedPng, ImportsEverySampleInItsPlace)
{
    const auto [width, height] = GetParam();
    write_bytes(path("interlaced.png"), grey16(width, height, PNG_INTERLACE_ADAM7));
    terrainutil::heightfield hf(1, 1);
    std::string error;
    ASSERT_TRUE(terrainutil::import_heightmap(hf, path("interlaced.png"), error)) << error;
    ASSERT_EQ(hf.width(), width);
    ASSERT_EQ(hf.height(), height);
    // The expected height is worked out in double and rounded once to float, and the comparison is
    // exact.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            ASSERT_EQ(hf.data()[x + std::size_t(width) * y],
                      static_cast<float>(double(sample_at(x, y)) * 1023.0 / 65535.0))
                << "at " << x << ", " << y;
}

// An interlaced file that ends early must fail as a whole, although its earlier passes already
// cover the full area coarsely.
TEST_P(InterlacedPng, CutShortIsRefused)
{
    const auto [width, height] = GetParam();
    std::vector<unsigned char> bytes = grey16(width, height, PNG_INTERLACE_ADAM7);
    // The closing IEND chunk takes 12 bytes, so removing 20 also takes the last 8 bytes of the
    // chunk before it: its 4-byte CRC and 4 bytes of data.
    bytes.resize(bytes.size() - 20);
    write_bytes(path("cut.png"), bytes);
    terrainutil::heightfield hf(2, 2, 5.0f);
    std::string error;
    EXPECT_FALSE(terrainutil::import_heightmap(hf, path("cut.png"), error));
    EXPECT_TRUE(error.starts_with("cannot import " + path("cut.png") + ": ")) << error;
    EXPECT_EQ(hf.width(), 2u);
}

// Sides are powers of two, as the import demands. 1x1 fills pass 1 alone, 2x2 fills passes 1, 6
// and 7, 8x2 leaves 3 and 5 empty, and 4x16 leaves 2 empty.
INSTANTIATE_TEST_SUITE_P(Sizes, InterlacedPng,
                         ::testing::Values(interlaced_size{1, 1}, interlaced_size{2, 2}, interlaced_size{8, 2},
                                           interlaced_size{4, 16}, interlaced_size{64, 32}, interlaced_size{256, 128}),
                         [](const auto &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
