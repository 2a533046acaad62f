/*
 * Checks the shader's results exactly, from its colour table up to whole images shaded on several
 * threads. A typical test builds a heightfield, passes it to Shade with an image and a rect, then
 * reads back pixels, the status messages posted meanwhile, or the u and v vectors that Shade
 * leaves in the shader. Small flat terrains pin down colours, edges and message order by
 * hand-written values. The threaded tests compare whole buffers instead, against reference::shade
 * and between thread counts, on images filled beforehand with a marker so that a write outside the
 * rect shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "reference/shader_reference.h"
#include "support/status_recorder.h"
#include "support/worker_threads.h"
#include "view/lambert_shader.h"

namespace
{

// The channels are ints, not bytes, so that a failed comparison prints numbers rather than
// characters.
struct bgra {
    int blue, green, red, alpha;
    friend bool operator==(const bgra &, const bgra &) = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// bgra.
std::ostream &operator<<(std::ostream &os, const bgra &p)
{
    return os << "(b " << p.blue << ", g " << p.green << ", r " << p.red << ", a " << p.alpha << ")";
}

// Byte 0 is blue and byte 2 is red, the same order as the columns of the shader's colormap.
bgra pixel_at(const platform::image_buffer &image, int x, int y)
{
    const std::uint8_t *p = image.pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// The view's image: 1025 x 1025, filled with a marker the shader never writes.
constexpr std::uint8_t marker = 0xAB;
platform::image_buffer marked_image()
{
    platform::image_buffer image({0, 0, 1024, 1024});
    // Filling whole rows, by bytes_per_row, gives any padding a known value too; the memcmp of
    // entire buffers further down relies on that.
    std::memset(image.bits(), marker, image.bytes_per_row() * std::size_t(image.height()));
    return image;
}

v_gui::lambertShader coloured_shader()
{
    v_gui::lambertShader shader;
    shader.create_colormaps();
    return shader;
}

// Shading this rect covers columns and rows 0 to 1023; index 1024 exists in the marked image but
// stays unshaded.
const platform::rect whole_map{0, 0, 1024, 1024};

TEST(LambertShader, ColourBandsAndTheirEdges)
{
    const v_gui::lambertShader shader = coloured_shader();
    struct row {
        int first, last, blue, green, red;
    };
    // The bands join without gaps from 0 to 1023. The first four are 128 entries wide, the last
    // two 256.
    const row bands[] = {{0, 127, 0, 225, 0},   {128, 255, 0, 225, 225}, {256, 383, 0, 128, 225},
                         {384, 511, 0, 0, 225}, {512, 767, 128, 0, 128}, {768, 1023, 225, 225, 225}};
    for (const row &b : bands)
        for (int i : {b.first, (b.first + b.last) / 2, b.last}) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shader.colormap[i][0], b.blue);
            EXPECT_EQ(shader.colormap[i][1], b.green);
            EXPECT_EQ(shader.colormap[i][2], b.red);
        }
}

TEST(LambertShader, AngleBetweenClampsOppositeVectorsShortOfPi)
{
    // The lengths 1, 2 and 3 differ on purpose: the angle must not depend on them. For x and
    // minus_x the cosine is -1, which is clamped to -0.999, giving about 3.097 instead of pi. The
    // other end is not clamped, since a vector and itself give exactly 0.
    float x[3] = {1, 0, 0}, y[3] = {0, 2, 0}, minus_x[3] = {-3, 0, 0};
    EXPECT_EQ(v_gui::angle_between(x, y), static_cast<float>(std::acos(0.0)));
    EXPECT_EQ(v_gui::angle_between(x, x), 0.0f);
    EXPECT_EQ(v_gui::angle_between(x, minus_x), static_cast<float>(std::acos(-0.999)));
}

TEST(LambertShader, FlatTerrainShadesEveryPixelAndLeavesTheLastRowAndColumn)
{
    v_gui::lambertShader shader = coloured_shader();
    terrainutil::heightfield hf;
    platform::image_buffer image = marked_image();
    shader.Shade(&image, &hf, whole_map);

    const bgra flat{90, 178, 90, 0}, untouched{marker, marker, marker, marker};
    // ASSERT rather than EXPECT stops at the first wrong pixel; otherwise a broken shader could
    // report over a million failures.
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            ASSERT_EQ(pixel_at(image, x, y), flat) << x << ", " << y;
    // Running i up to and including 1024 takes in the corner pixel (1024, 1024) as well.
    for (int i = 0; i <= 1024; ++i) {
        ASSERT_EQ(pixel_at(image, 1024, i), untouched) << i;
        ASSERT_EQ(pixel_at(image, i, 1024), untouched) << i;
    }
}

// One pixel of a flat terrain at `height`, where every pixel is lit alike.
bgra flat_pixel(float height)
{
    // Each call uses a fresh shader and terrain, so no height can influence the next one.
    v_gui::lambertShader shader = coloured_shader();
    terrainutil::heightfield hf(16, 16, height);
    platform::image_buffer image({0, 0, 16, 16});
    shader.Shade(&image, &hf, {0, 0, 16, 16});
    return pixel_at(image, 5, 5);
}

TEST(LambertShader, HeightPicksTheColourBand)
{
    // On flat ground the light turns colormap values 0, 128 and 225 into 90, 140 and 178. Orange,
    // stored as (0, 128, 225), therefore comes out as (90, 140, 178).
    const bgra green{90, 178, 90, 0}, yellow{90, 178, 178, 0}, orange{90, 140, 178, 0}, red{90, 90, 178, 0},
        purple{140, 90, 140, 0}, grey{178, 178, 178, 0};
    struct row {
        float height;
        bgra expected;
    };
    // Heights are truncated towards zero before the lookup: -0.5 becomes 0 and is green, while -1
    // falls outside the table and takes the last band's grey, as 5000 does.
    const row rows[] = {
        {100.0f, green},
        {0.5f, green},
        {-0.5f, green},
        {127.9f, green},
        {128.0f, yellow},
        {300.0f, orange},
        {400.0f, red},
        {600.0f, purple},
        {1023.5f, grey},
        {5000.0f, grey},
        {-1.0f, grey},
        {-1000.0f, grey},
        // Only the low 32 bits of the truncated height count, and huge ones give 0.
        {4294967296.0f, green},
        {1e20f, green},
    };
    for (const row &r : rows)
        EXPECT_EQ(flat_pixel(r.height), r.expected) << "height " << r.height;
}

TEST(LambertShader, SteepRiseToTheRightGetsTheMinimumDiffuseFactor)
{
    v_gui::lambertShader shader = coloured_shader();
    terrainutil::heightfield hf(16, 16, 100.0f);
    // Only the right-hand neighbour of pixel (5, 5) is raised. Green drops from 178 to 92, so just
    // 2 of the 88 levels above the unlit 90 remain.
    hf.sample(6, 5) = 105.0f;
    platform::image_buffer image({0, 0, 16, 16});
    shader.Shade(&image, &hf, {0, 0, 16, 16});
    EXPECT_EQ(pixel_at(image, 5, 5), (bgra{90, 92, 90, 0}));
    EXPECT_EQ(shader.u[2], 0.0f) << "u.z holds the last pixel's difference";
}

TEST(LambertShader, NanHeightDarkensItsPixelAndTheNeighboursThatReadIt)
{
    v_gui::lambertShader shader = coloured_shader();
    terrainutil::heightfield hf(16, 16, 100.0f);
    // A pixel reads its own sample, the one to its right and the one in the next row. The NaN at
    // (6, 6) therefore reaches (5, 6) and (6, 5), but not (7, 6) or (6, 7).
    hf.sample(6, 6) = std::numeric_limits<float>::quiet_NaN();
    platform::image_buffer image({0, 0, 16, 16});
    shader.Shade(&image, &hf, {0, 0, 16, 16});
    const bgra black{0, 0, 0, 0}, flat{90, 178, 90, 0};
    EXPECT_EQ(pixel_at(image, 6, 6), black);
    EXPECT_EQ(pixel_at(image, 5, 6), black);
    EXPECT_EQ(pixel_at(image, 6, 5), black);
    EXPECT_EQ(pixel_at(image, 7, 6), flat);
    EXPECT_EQ(pixel_at(image, 6, 7), flat);
}

TEST(LambertShader, StatusMessagesFollowTheRowsInOrder)
{
    struct row {
        platform::rect rect;
        std::vector<posted> expected;
    };
    // Rects are left, top, right, bottom. Progress is the row number divided by the bottom, not
    // the share of the rect done, so a rect from 20 to 22 starts at 20/22. The opening zero and
    // title appear for tops 0 and 20 but not for 3 or 5, and an empty rect still posts the closing
    // pair.
    const row rows[] = {
        {{0, 0, 4, 3},
         {percent(0), title("Shading..."), percent(0), percent(1.0f / 3), percent(2.0f / 3), percent(1),
          title("Done.")}},
        {{2, 20, 4, 22},
         {percent(0), title("Shading..."), percent(20.0f / 22), percent(21.0f / 22), percent(1), title("Done.")}},
        {{0, 3, 4, 6}, {percent(3.0f / 6), percent(4.0f / 6), percent(5.0f / 6), percent(1), title("Done.")}},
        {{0, 5, 4, 5}, {percent(1), title("Done.")}},
    };
    for (const row &row : rows) {
        status_recorder recorder;
        v_gui::lambertShader shader = coloured_shader();
        terrainutil::heightfield hf(16, 16, 100.0f);
        platform::image_buffer image({0, 0, 32, 32});
        shader.Shade(&image, &hf, row.rect);
        EXPECT_EQ(recorder.take(), row.expected) << "top " << row.rect.top;
    }
}

TEST(LambertShader, ShadingStopsAtTheBitmapsEdge)
{
    status_recorder recorder;
    v_gui::lambertShader shader = coloured_shader();
    terrainutil::heightfield hf(16, 16, 100.0f);
    // This image has 17 rows and columns, 0 to 16, far fewer than the rect asks for.
    platform::image_buffer small({0, 0, 16, 16});
    shader.Shade(&small, &hf, {0, 0, 100, 100});
    EXPECT_EQ(pixel_at(small, 16, 16), (bgra{90, 178, 90, 0}));

    std::vector<posted> expected{percent(0), title("Shading...")};
    // The divisor stays the rect's bottom, 100, although shading ends at row 16, so progress goes
    // from 0.16 straight to 1.
    for (int y = 0; y <= 16; ++y)
        expected.push_back(percent(float(y) / 100.0f));
    expected.push_back(percent(1));
    expected.push_back(title("Done."));
    EXPECT_EQ(recorder.take(), expected);
}

// Rough terrain crossing every band, with smooth stretches where the light
// varies gently and a few samples that are not finite.
terrainutil::heightfield random_terrain(std::uint32_t width, std::uint32_t height, unsigned seed)
{
    // The fixed seed makes a failure repeatable. Heights run from about -10 to 1110, past both
    // ends of the colour table; of each 97 columns the first 40 carry noise and the other 57 are
    // smooth.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> noise(-40.0f, 40.0f);
    terrainutil::heightfield hf(width, height);
    float *h = hf.data();
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            h[y * width + x] =
                550.0f + 520.0f * std::sin(x * 0.013f) * std::cos(y * 0.021f) + (x % 97 < 40 ? noise(rng) : 0.0f);
    // The three positions are drawn independently and may coincide, in which case the later value
    // wins.
    h[rng() % (width * height)] = std::numeric_limits<float>::quiet_NaN();
    h[rng() % (width * height)] = std::numeric_limits<float>::infinity();
    h[rng() % (width * height)] = -std::numeric_limits<float>::infinity();
    return hf;
}

TEST(ThreadedLambertShader, MatchesThePlainShaderOnRandomTerrains)
{
    struct row {
        std::uint32_t width, height;
        platform::rect rect;
        float intensity;
        float light[3];
    };
    // Beyond the default light, the rows cover a rect with fractional edges, a terrain smaller
    // than the image, a top other than 0 and a negative intensity.
    const row rows[] = {
        {1024, 1024, whole_map, 0.5f, {1.5f, -0.5f, 2.0f}},
        {1024, 1024, {100.7f, 30.2f, 900.3f, 1000.9f}, 0.5f, {1.5f, -0.5f, 2.0f}},
        {256, 512, whole_map, 2.0f, {-1.0f, 3.0f, -0.5f}},
        {1024, 1024, {0, 7, 1024, 1024}, -1.0f, {0.0f, 0.0f, 1.0f}},
    };
    unsigned seed = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(seed);
        terrainutil::heightfield hf = random_terrain(r.width, r.height, seed++);
        v_gui::lambertShader fast = coloured_shader(), plain = coloured_shader();
        for (v_gui::lambertShader *s : {&fast, &plain}) {
            s->intensity = r.intensity;
            std::copy(std::begin(r.light), std::end(r.light), s->light);
        }
        platform::image_buffer fast_image = marked_image(), plain_image = marked_image();
        status_recorder recorder;
        fast.Shade(&fast_image, &hf, r.rect);
        // The messages must be taken before the reference runs, or both runs' messages would end
        // up in one list.
        const std::vector<posted> fast_messages = recorder.take();
        reference::shade(plain, &plain_image, &hf, r.rect);
        EXPECT_EQ(fast_messages, recorder.take());
        ASSERT_EQ(std::memcmp(fast_image.bits(), plain_image.bits(),
                              fast_image.bytes_per_row() * std::size_t(fast_image.height())),
                  0);
        // The vectors are compared as bytes because NaN never equals itself. They also show that
        // the threaded version leaves behind the same final state as the plain one.
        EXPECT_EQ(std::memcmp(fast.u, plain.u, sizeof fast.u), 0);
        EXPECT_EQ(std::memcmp(fast.v, plain.v, sizeof fast.v), 0);
    }
}

TEST(ThreadedLambertShader, SameImageAndMessagesForEveryThreadCount)
{
    const terrainutil::heightfield hf = random_terrain(1024, 1024, 11);
    struct shaded {
        std::vector<std::uint8_t> pixels;
        std::vector<posted> messages;
        bool operator==(const shaded &) const = default;
    };
    const auto results = results_by_thread_count<shaded>([&] {
        v_gui::lambertShader shader = coloured_shader();
        platform::image_buffer image = marked_image();
        status_recorder recorder;
        // Shade takes a pointer to a non-const terrain, so each run gets its own copy of the
        // shared one.
        terrainutil::heightfield terrain = hf;
        shader.Shade(&image, &terrain, {3, 5, 1000, 1017});
        const std::uint8_t *bits = image.bits();
        return shaded{{bits, bits + image.bytes_per_row() * std::size_t(image.height())}, recorder.take()};
    });
    // Result 0 is the baseline. Results and checked_thread_counts() share their indices, which
    // lets the message name the count that differed.
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_TRUE(results[i] == results[0]) << checked_thread_counts()[i] << " threads";
}

} // namespace
