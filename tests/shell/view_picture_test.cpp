#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include <QImage>
#include <QPainter>

#include "view/widget/view_picture.h"

namespace
{

class ViewPicture : public ::testing::Test
{
  protected:
    ViewPicture() { shader.create_colormaps(); }

    static terrainutil::heightfield rough(std::uint32_t width, std::uint32_t height)
    {
        terrainutil::heightfield hf(width, height);
        std::mt19937 gen(3);
        std::uniform_real_distribution<float> h(-20.0f, 1100.0f);
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
            hf.data()[i] = h(gen);
        return hf;
    }
    // The whole shading, one pixel a sample.
    platform::image_buffer full_shading(terrainutil::heightfield &hf)
    {
        platform::image_buffer image({0, 0, float(hf.width() - 1), float(hf.height() - 1)});
        shader.Shade(&image, &hf, {0, 0, float(hf.width()), float(hf.height())});
        return image;
    }
    // What the picture draws into a view area of `area` at `zoom`.
    QImage drawn(v_gui::view_picture &picture, QRect area, double zoom)
    {
        QImage image(area.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter p(&image);
        p.translate(-area.topLeft());
        EXPECT_TRUE(picture.draw(p, area, zoom));
        return image;
    }
    // Pixels of `image` at `area` that are not the full shading of sample
    // (x, y) times `step`.
    static int wrong_pixels(const QImage &image, QRect area, const platform::image_buffer &full, int step)
    {
        int wrong = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                const std::uint8_t *want = full.pixel((area.x() + x) * step, (area.y() + y) * step);
                const QRgb got = image.pixel(x, y);
                wrong += qBlue(got) != want[0] || qGreen(got) != want[1] || qRed(got) != want[2];
            }
        return wrong;
    }

    v_gui::lambertShader shader;
    platform::image_buffer whole{{0, 0, 1024, 1024}};
};

// A terrain beyond the working set's picture is drawn from tiles of the full
// shading's own pixels: every sample at zoom 1, every 4th zoomed out 4 times,
// anywhere on the map, across tile borders.
TEST_F(ViewPicture, TilesShowTheFullShadingAtTheZoomShown)
{
    terrainutil::heightfield hf = rough(2048, 1024);
    const platform::image_buffer full = full_shading(hf);
    v_gui::view_picture picture(shader, whole);
    picture.show(hf);
    EXPECT_EQ(picture.size(), QSize(2049, 1025));
    for (const QRect area : {QRect(0, 0, 300, 200), QRect(1700, 800, 348, 224), QRect(230, 500, 60, 40)})
        EXPECT_EQ(wrong_pixels(drawn(picture, area, 1.0), area, full, 1), 0) << area.x() << "," << area.y();
    const QRect zoomed_out(10, 30, 502, 226);
    EXPECT_EQ(wrong_pixels(drawn(picture, zoomed_out, 0.25), zoomed_out, full, 4), 0);
}

// A stroke's changed samples across the corner: only they are shaded again,
// in the tiles already made and in the working set's picture alike, and the
// picture is then the full shading of the new heights.
TEST_F(ViewPicture, ChangedSamplesAcrossTheCornerAreShadedAgainInPieces)
{
    for (const std::uint32_t side : {1024u, 2048u}) {
        SCOPED_TRACE(side);
        terrainutil::heightfield hf = rough(side, side);
        std::memset(whole.bits(), 0, whole.bytes_per_row() * std::size_t(whole.height()));
        v_gui::view_picture picture(shader, whole);
        picture.show(hf);
        const QRect corner(0, 0, 64, 64), far_corner(int(side) - 64, int(side) - 64, 64, 64);
        drawn(picture, corner, 1.0);
        drawn(picture, far_corner, 1.0);
        for (std::int64_t y = -5; y <= 5; ++y)
            for (std::int64_t x = -5; x <= 5; ++x)
                hf.sample(float((x + side) % side), float((y + side) % side)) = 700.0f + float(x * y);
        EXPECT_EQ(picture.samplesChanged({-5, -5, 5, 5}).size(), 4u);
        const platform::image_buffer full = full_shading(hf);
        EXPECT_EQ(wrong_pixels(drawn(picture, corner, 1.0), corner, full, 1), 0);
        EXPECT_EQ(wrong_pixels(drawn(picture, far_corner, 1.0), far_corner, full, 1), 0);
        if (side == 1024) {
            platform::image_buffer expected(whole.bounds());
            shader.Shade(&expected, &hf, whole.bounds());
            EXPECT_EQ(std::memcmp(expected.bits(), whole.bits(), whole.bytes_per_row() * std::size_t(whole.height())),
                      0)
                << "the working set's picture, as a whole shading leaves it";
        }
    }
}

} // namespace
