#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "render_fixture.h"
#include "view/gl/orbit_camera.h"

namespace
{

constexpr int width = 640;
constexpr int height = 360;

v_gui::render_request small_request()
{
    v_gui::render_request r;
    r.width = width;
    r.height = height;
    return r;
}

v_gui::camera_view view_of(const v_gui::render_request &r, const v_gui::terrain_scene &scene)
{
    return v_gui::camera_matrices(r.camera, scene, float(r.width) / float(r.height));
}

v_gui::terrain_scene scene_of(const terrainutil::heightfield &hf, const v_gui::render_request &r)
{
    return v_gui::scene_of(hf, r.z_scale, r.tiled);
}

// For each column of the picture, the row nearest the top that any sample of
// `hf` projects to: where the terrain's outline should be; infinity where no
// sample falls. `flat_height` takes every sample at that height instead.
std::vector<float> predicted_outline(const terrainutil::heightfield &hf, const v_gui::camera_view &view, float z_scale,
                                     std::optional<float> flat_height = std::nullopt)
{
    std::vector<float> outline(width, INFINITY);
    for (std::uint32_t row = 0; row < hf.height(); ++row)
        for (std::uint32_t col = 0; col < hf.width(); ++col) {
            const float h = flat_height.value_or(hf.data()[std::size_t(row) * hf.width() + col]);
            const auto p = v_gui::project(view, v_gui::world_point(float(col), float(row), h, z_scale), width, height);
            if (p && p->x >= 0.0f && p->x < float(width))
                // Above the picture, the terrain reaches its top row.
                outline[std::size_t(p->x)] = std::min(outline[std::size_t(p->x)], std::max(0.0f, p->y));
        }
    return outline;
}

int first_terrain_row(const platform::image_buffer &image, int x)
{
    for (int y = 0; y < image.height(); ++y)
        if (!is_sky(colour_at(image, x, y)))
            return y;
    return image.height();
}

// Signed distance of p from the line a -> b; the sign tells the side.
float side(glm::vec2 a, glm::vec2 b, glm::vec2 p)
{
    const glm::vec2 d = glm::normalize(b - a);
    return d.x * (p.y - a.y) - d.y * (p.x - a.x);
}

} // namespace

TEST_F(render_test, FlatTerrainIsOneColourInsideTheMapsOutline)
{
    SKIP_WITHOUT_GL();
    const v_gui::render_request request = small_request();
    const auto image = render(request);
    ASSERT_TRUE(image);

    // The corners of the map at height 100, in order around it.
    const v_gui::camera_view view = view_of(request, scene_of(*set.hf, request));
    std::array<glm::vec2, 4> corners;
    const float corner_xy[4][2] = {{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}};
    for (int i = 0; i < 4; ++i)
        corners[i] =
            *v_gui::project(view, v_gui::world_point(corner_xy[i][0], corner_xy[i][1], 100.0f, 1.0f), width, height);
    const float orientation = side(corners[0], corners[1], corners[2]) > 0 ? 1.0f : -1.0f;

    int terrain = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const glm::vec2 p(float(x) + 0.5f, float(y) + 0.5f);
            float inside = INFINITY;
            for (int i = 0; i < 4; ++i)
                inside = std::min(inside, orientation * side(corners[i], corners[(i + 1) % 4], p));
            const rgb c = colour_at(*image, x, y);
            if (inside > 1.5f) {
                ASSERT_TRUE(is_flat_ground(c)) << x << "," << y << ": " << c.r << " " << c.g << " " << c.b;
                ++terrain;
            } else if (inside < -1.5f) {
                ASSERT_TRUE(is_sky(c)) << x << "," << y;
            }
        }
    EXPECT_GT(terrain, width * height / 10);
}

TEST_F(render_test, PeakRisesAboveTheFlatMapWhereTheCameraPutsIt)
{
    SKIP_WITHOUT_GL();
    build_peak(512.0f, 512.0f);
    v_gui::render_request request = small_request();
    request.camera.elevation_degrees = 15.0f;
    request.z_scale = 2.0f;
    const auto image = render(request);
    ASSERT_TRUE(image);

    const v_gui::camera_view view = view_of(request, scene_of(*set.hf, request));
    const std::vector<float> outline = predicted_outline(*set.hf, view, request.z_scale);
    const std::vector<float> flat = predicted_outline(*set.hf, view, request.z_scale, 100.0f);
    int peak_columns = 0;
    for (int x = 1; x + 1 < width; ++x) {
        if (!std::isfinite(flat[x]) || !std::isfinite(outline[x - 1]) || !std::isfinite(outline[x]) ||
            !std::isfinite(outline[x + 1]))
            continue;
        const bool above_flat_edge = outline[x] + 10.0f < flat[x];
        peak_columns += above_flat_edge;
        // The coarser grid far away may move the outline by a column.
        const float lowest = std::max({outline[x - 1], outline[x], outline[x + 1]});
        const float highest = std::min({outline[x - 1], outline[x], outline[x + 1]});
        const int drawn = first_terrain_row(*image, x);
        EXPECT_GE(float(drawn), highest - 3.0f) << "column " << x;
        EXPECT_LE(float(drawn), lowest + 3.0f) << "column " << x;
        if (above_flat_edge) {
            for (int y = int(lowest) + 3; y < int(flat[x]); ++y)
                EXPECT_FALSE(is_sky(colour_at(*image, x, y))) << x << "," << y;
        }
    }
    EXPECT_GT(peak_columns, 5);
}

TEST_F(render_test, TiledViewShowsTheMapFourTimesWithoutSeams)
{
    SKIP_WITHOUT_GL();
    build_peak(512.0f, 512.0f);
    v_gui::render_request tiled;
    tiled.width = tiled.height = 256;
    tiled.camera = {0.0f, 89.0f, 1.4f, 0.0f, 0.0f};
    tiled.tiled = true;
    // One map, seen from the same eye: the distance counts widths of what is shown.
    v_gui::render_request single = tiled;
    single.tiled = false;
    single.camera = {0.0f, 89.0f, 2.8f, 512.0f, 512.0f};
    const auto four = render(tiled);
    const auto one = render(single);
    ASSERT_TRUE(four && one);

    const auto summit = std::max_element(set.hf->data(), set.hf->data() + 1024 * 1024);
    const auto at = std::size_t(summit - set.hf->data());
    const v_gui::camera_view view = view_of(tiled, scene_of(*set.hf, tiled));
    for (int copy = 0; copy < 4; ++copy) {
        const float x = float(at % 1024 + 1024 * (copy & 1)), y = float(at / 1024 + 1024 * (copy >> 1));
        const glm::vec2 p = *v_gui::project(view, v_gui::world_point(x, y, *summit, 1.0f), 256, 256);
        // The peak's slopes, around the summit, are not the plain's colour.
        int slopes = 0, sky_alone = 0, same_alone = 0, pixels = 0;
        for (int y = int(p.y) - 8; y <= int(p.y) + 8; ++y)
            for (int x = int(p.x) - 8; x <= int(p.x) + 8; ++x, ++pixels) {
                const rgb c = colour_at(*four, x, y), alone = colour_at(*one, x, y);
                slopes += !is_sky(c) && !is_flat_ground(c);
                sky_alone += is_sky(alone);
                same_alone +=
                    std::abs(alone.r - c.r) <= 2 && std::abs(alone.g - c.g) <= 2 && std::abs(alone.b - c.b) <= 2;
            }
        EXPECT_GT(slopes, pixels / 10) << "copy " << copy;
        if (copy == 0)
            EXPECT_GT(same_alone, pixels * 9 / 10);
        else
            EXPECT_EQ(sky_alone, pixels) << "copy " << copy << " without tiling";
    }
    // Where the four copies meet, and along the seams between them, is ground.
    for (int i = 32; i < 224; ++i) {
        EXPECT_FALSE(is_sky(colour_at(*four, 128, i))) << i;
        EXPECT_FALSE(is_sky(colour_at(*four, i, 128))) << i;
    }
}

TEST_F(render_test, SameInputsGiveTheSameImage)
{
    SKIP_WITHOUT_GL();
    build_peak(400.0f, 600.0f, 1000);
    v_gui::render_request request = small_request();
    request.z_scale = 2.0f;
    request.camera = {120.0f, 20.0f, 1.2f, 0.0f, 0.0f};
    const auto first = render(request);
    const auto second = render(request);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(
        std::equal(first->bits(), first->bits() + first->bytes_per_row() * std::size_t(height), second->bits()));
}

// Under the ground the view shows its underside, as it does from above: what
// faces away from an eye above the ground is never what the eye sees.
TEST_F(render_test, GroundSeenFromBelowIsDrawnToo)
{
    SKIP_WITHOUT_GL();
    for (const float elevation : {35.0f, -35.0f}) {
        v_gui::render_request request = small_request();
        request.camera.elevation_degrees = elevation;
        const auto image = render(request);
        ASSERT_TRUE(image);
        const v_gui::camera_view view = view_of(request, scene_of(*set.hf, request));
        const glm::vec2 middle = *v_gui::project(view, v_gui::world_point(512.0f, 512.0f, 100.0f, 1.0f), width, height);
        EXPECT_FALSE(is_sky(colour_at(*image, int(middle.x), int(middle.y)))) << "elevation " << elevation;
    }
}

// A map too big for the texture goes to it as every second sample: drawn, it
// is the same scene as the map of half the side holding those samples, with
// half the relief, and the camera as far in map widths.
TEST_F(render_test, ABigMapLooksAsItsEverySecondSampleDoes)
{
    SKIP_WITHOUT_GL();
    auto hill = [](float u, float v) {
        const float du = u - 2800.0f, dv = v - 1500.0f;
        return 100.0f + 600.0f * std::exp(-(du * du + dv * dv) / (2.0f * 400.0f * 400.0f)) +
               20.0f * std::sin(u * 0.05f) * std::cos(v * 0.07f);
    };
    terrainutil::heightfield big(8192, 8192), half(4096, 4096);
    for (std::uint32_t y = 0; y < 8192; ++y)
        for (std::uint32_t x = 0; x < 8192; ++x)
            big.data()[std::size_t(y) * 8192 + x] = hill(float(x) / 2.0f, float(y) / 2.0f);
    for (std::uint32_t y = 0; y < 4096; ++y)
        for (std::uint32_t x = 0; x < 4096; ++x)
            half.data()[std::size_t(y) * 4096 + x] = hill(float(x), float(y));

    v_gui::render_request request = small_request();
    request.camera = {30.0f, 25.0f, 1.2f, 0.0f, 0.0f};
    std::string why;
    const auto drawn_big = v_gui::render_headless(big, set.shader, request, why);
    request.z_scale = 0.5f;
    const auto drawn_half = v_gui::render_headless(half, set.shader, request, why);
    ASSERT_TRUE(drawn_big && drawn_half) << why;

    int alike = 0, hill_pixels = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const rgb a = colour_at(*drawn_big, x, y), b = colour_at(*drawn_half, x, y);
            alike += std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
            hill_pixels += !is_sky(b) && b.g < b.r + 40;
        }
    EXPECT_GT(alike, width * height * 98 / 100);
    // Not alike by being plain: the hill's slopes take a good part of the picture.
    EXPECT_GT(hill_pixels, width * height / 50);
}
