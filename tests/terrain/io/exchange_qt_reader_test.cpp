/*
 * Checks the heightmap files against Qt as an independent reader and writer; without the macro
 * nothing here is compiled. In one direction a ramp terrain is exported, loaded as a QImage and
 * compared with the samples of an .r16 export of the same terrain. In the other, Qt saves an image
 * and the import must either give the exact heights or refuse it with the exact message.
 */
#ifdef VELLACOR_HAVE_QT

#include <QImage>
#include <QString>

#include "exchange_fixture.h"

using terrainutil::export_range;
using terrainutil::heightfield;

namespace
{

// Exported images read back by Qt's own readers, and images Qt wrote read by the import.
class QtImageExchange : public exchange_test
{
  protected:
    // Copies row by row because QImage pads its scan lines to a multiple of 4 bytes: a row one
    // pixel wide holds 2 bytes but occupies 4. The image must already be Format_Grayscale16, since
    // the cast does not convert.
    static std::vector<std::uint16_t> grey16_pixels(const QImage &image)
    {
        std::vector<std::uint16_t> pixels;
        for (int y = 0; y < image.height(); ++y) {
            const auto *row = reinterpret_cast<const std::uint16_t *>(image.constScanLine(y));
            pixels.insert(pixels.end(), row, row + image.width());
        }
        return pixels;
    }
};

// A file that Qt cannot load gives a null image, so callers check isNull before they touch pixels.
QImage exported_image(const heightfield &hf, const std::string &file)
{
    export_range range{};
    std::string error;
    EXPECT_TRUE(terrainutil::export_heightmap(hf, file, range, error)) << error;
    return QImage(QString::fromStdString(file));
}

TEST_F(QtImageExchange, ReadsAnExportedPngAsTheHeadlessSamples)
{
    const heightfield hf = ramp(64, 32);
    const QImage image = exported_image(hf, path("terrain.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 32);
    ASSERT_EQ(image.format(), QImage::Format_Grayscale16);
    const std::vector<std::uint16_t> pixels = grey16_pixels(image);
    // The ramp starts at its lowest height and ends at its highest, so the corners must hit both
    // ends of the scale.
    EXPECT_EQ(pixels.front(), 0);
    EXPECT_EQ(pixels.back(), 65535);
    export_range range{};
    EXPECT_EQ(pixels, exported_r16(hf, range));
}

// Qt reads a 16-bit PGM into 8 bits, so each pixel is the sample scaled to 255, give or take one.
TEST_F(QtImageExchange, ReadsAnExportedPgmAsTheHeadlessSamplesScaledTo8Bits)
{
    const heightfield hf = ramp(64, 32);
    // Brings whatever format Qt chose to one byte of grey per pixel, as the scan line access below
    // expects. A null image stays null through the conversion, so the check after it still works.
    const QImage image = exported_image(hf, path("terrain.pgm")).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 64);
    EXPECT_EQ(image.height(), 32);
    export_range range{};
    const std::vector<std::uint16_t> samples = exported_r16(hf, range);
    // 65535 / 257 is exactly 255, while 32768 / 257 is about 127.5, which may come out as 127 or
    // 128; the tolerance of one allows for either rounding.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_NEAR(image.constScanLine(y)[x], samples[std::size_t(x + 64 * y)] / 257.0, 1.0)
                << "pixel " << x << ", " << y;
    EXPECT_EQ(image.constScanLine(0)[0], 0);
    EXPECT_EQ(image.constScanLine(31)[63], 255);
}

TEST_F(QtImageExchange, ImportsA16BitPngThatQtWrote)
{
    QImage image(32, 16, QImage::Format_Grayscale16);
    for (int y = 0; y < 16; ++y) {
        auto *row = reinterpret_cast<std::uint16_t *>(image.scanLine(y));
        // The largest value is 31 * 2048 + 15 * 7 = 63593, so nothing wraps in 16 bits.
        for (int x = 0; x < 32; ++x)
            row[x] = std::uint16_t(x * 2048 + y * 7);
    }
    // The formula stops short of full scale, so the last pixel is set by hand to test that 65535
    // gives exactly 1023.
    reinterpret_cast<std::uint16_t *>(image.scanLine(15))[31] = 65535;
    ASSERT_TRUE(image.save(QString::fromStdString(path("qt.png")), "PNG"));

    heightfield hf;
    std::string error;
    ASSERT_TRUE(terrainutil::import_heightmap(hf, path("qt.png"), error)) << error;
    ASSERT_EQ(hf.width(), 32u);
    ASSERT_EQ(hf.height(), 16u);
    EXPECT_EQ(hf.heightat(0, 0), 0.0f);
    EXPECT_EQ(hf.heightat(31, 15), 1023.0f);
    // Pixel (1, 0) holds 2048, which gives about 31.97, and (0, 1) holds 7, which gives about
    // 0.109. Swapped axes would exchange the two.
    EXPECT_EQ(hf.heightat(1, 0), float(2048.0 * 1023.0 / 65535.0));
    EXPECT_EQ(hf.heightat(0, 1), float(7.0 * 1023.0 / 65535.0));
    EXPECT_EQ(hf.heightat(5, 9), float((5 * 2048 + 9 * 7) * 1023.0 / 65535.0));
}

// Qt writes 8-bit PGMs only; the import says why it cannot take one.
TEST_F(QtImageExchange, RefusesAn8BitPgmThatQtWrote)
{
    QImage image(4, 4, QImage::Format_Grayscale8);
    image.fill(128);
    ASSERT_TRUE(image.save(QString::fromStdString(path("qt.pgm")), "PGM"));
    heightfield hf(2, 2, 3.0f);
    std::string error;
    EXPECT_FALSE(terrainutil::import_heightmap(hf, path("qt.pgm"), error));
    EXPECT_EQ(error, "cannot import " + path("qt.pgm") + ": the PGM maxval is 255, not 65535 (16-bit samples)");
    // The refused import must leave the old size and heights in place.
    EXPECT_EQ(hf.width(), 2u);
    EXPECT_EQ(hf.heightat(0, 0), 3.0f);
}

} // namespace

#endif
