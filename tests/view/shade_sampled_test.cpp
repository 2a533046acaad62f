#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "support/status_recorder.h"
#include "view/lambert_shader.h"

namespace
{

terrainutil::heightfield rough_terrain(std::uint32_t width, std::uint32_t height)
{
    terrainutil::heightfield hf(width, height);
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> h(-20.0f, 1100.0f);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        hf.data()[i] = h(gen);
    return hf;
}

v_gui::lambertShader shader()
{
    v_gui::lambertShader s;
    s.create_colormaps();
    return s;
}

bool same_pixel(const platform::image_buffer &a, int ax, int ay, const platform::image_buffer &b, int bx, int by)
{
    return std::memcmp(a.pixel(ax, ay), b.pixel(bx, by), 4) == 0;
}

// A zoomed-out view shows the full shading's own pixels at every step-th
// sample, from any origin, wrapped, on a non-square terrain.
TEST(ShadeSampled, ShowsTheFullShadingAtEveryStepthSample)
{
    terrainutil::heightfield hf = rough_terrain(128, 64);
    v_gui::lambertShader s = shader();
    platform::image_buffer full({0, 0, 127, 63});
    s.Shade(&full, &hf, {0, 0, 128, 64});

    struct view {
        std::int64_t x, y;
        std::uint32_t step;
        int columns, rows;
    };
    for (const view v : {view{0, 0, 1, 128, 64}, view{0, 0, 4, 32, 16}, view{5, 3, 2, 100, 50},
                         view{-7, -130, 8, 40, 30}, view{1000003, 64 * 5 + 1, 16, 9, 5}}) {
        SCOPED_TRACE(std::to_string(v.x) + ", " + std::to_string(v.y) + " step " + std::to_string(v.step));
        platform::image_buffer sampled({0, 0, float(v.columns - 1), float(v.rows - 1)});
        s.ShadeSampled(&sampled, hf, v.x, v.y, v.step);
        int wrong = 0;
        for (int j = 0; j < v.rows; ++j)
            for (int i = 0; i < v.columns; ++i) {
                const auto fx = int(((v.x + std::int64_t(i) * v.step) % 128 + 128) % 128);
                const auto fy = int(((v.y + std::int64_t(j) * v.step) % 64 + 64) % 64);
                wrong += !same_pixel(sampled, i, j, full, fx, fy);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// Redrawn on every pan and zoom, the view's shade keeps the status window quiet.
TEST(ShadeSampled, PostsNothing)
{
    terrainutil::heightfield hf = rough_terrain(64, 64);
    v_gui::lambertShader s = shader();
    platform::image_buffer image({0, 0, 31, 31});
    status_recorder recorder;
    s.ShadeSampled(&image, hf, 0, 0, 2);
    EXPECT_TRUE(recorder.take().empty());
}

// A run's copy, shaded while the run reports its progress: Shade's bytes,
// over every rect the view shades, with not a word to the status window.
TEST(ShadeQuietly, GivesShadesPixelsAndPostsNothing)
{
    terrainutil::heightfield hf = rough_terrain(129, 65);
    v_gui::lambertShader s = shader();
    for (const platform::rect rect :
         {platform::rect{0, 0, 128, 64}, platform::rect{0, 0, 127, 63}, platform::rect{3, 7, 90, 40}}) {
        platform::image_buffer loud({0, 0, 127, 63}), quiet({0, 0, 127, 63});
        s.Shade(&loud, &hf, rect);
        status_recorder recorder;
        s.ShadeQuietly(&quiet, hf, rect);
        EXPECT_TRUE(recorder.take().empty());
        EXPECT_EQ(std::memcmp(loud.bits(), quiet.bits(), loud.bytes_per_row() * std::size_t(loud.height())), 0)
            << rect.left << ", " << rect.top;
    }
}

} // namespace
