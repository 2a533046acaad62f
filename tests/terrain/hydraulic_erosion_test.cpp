/*
 * Checks hydraulic_erosion, which moves height between the ground of a heightfield and the
 * sediment its water carries, one step at a time, on the threads of a worker pool. Two tests look
 * at the outcome on a noisy hill: the total is kept, pits fill and channels form. The others
 * compare ground, water and sediment with a plain model from the reference namespace or between
 * thread counts. The model keeps water and sediment from step to step, so what is still suspended
 * at the end has to be put back by settle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "reference/hydraulic_step.h"
#include "reference/random_terrain.h"
#include "support/worker_threads.h"
#include "terrain/hydraulic_erosion.h"

namespace
{

const terrainutil::hydraulic_settings settings{0.01f, 0.02f, 3.0f, 0.1f, 0.3f};

double sum(const float *values, std::size_t n)
{
    // Added up in double: the ground of a 128 x 128 hill totals about two million, where a float
    // moves in steps of 0.125 or 0.25 and the rounding of 16384 additions could swamp the
    // tolerance.
    double s = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        s += values[i];
    return s;
}

// A wrapping hill (highest in the middle, lowest at the edges) under noise of
// a few units on every sample.
terrainutil::heightfield rough_hill(std::uint32_t side, std::uint32_t seed)
{
    terrainutil::heightfield hf(side, side);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> noise(-3.0f, 3.0f);
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            // Distance to the wrapping edge: for side 128, x = 0 gives 0, x = 64 gives 64 and x =
            // 127 gives 1. With the factor 1.5 the top stands at 196 before the noise.
            const float across = float(std::min(x, side - x)), down = float(std::min(y, side - y));
            hf.data()[y * side + x] = 100.0f + 1.5f * std::min(across, down) + noise(gen);
        }
    return hf;
}

std::vector<std::uint32_t> bits(const std::vector<float> &v)
{
    // As words, a NaN equals another of the same bits; as a float it is unequal even to itself.
    std::vector<std::uint32_t> out(v.size());
    std::memcpy(out.data(), v.data(), v.size() * sizeof(float));
    return out;
}

// Samples lower than all eight neighbours.
int pits(const terrainutil::heightfield &hf)
{
    int count = 0;
    const auto at = [&](std::int64_t x, std::int64_t y) {
        // The mask wraps an index only when the side is a power of two: for width 128, -1 & 127 is
        // 127.
        return hf.data()[(x & (hf.width() - 1)) + hf.width() * (y & (hf.height() - 1))];
    };
    for (std::int64_t y = 0; y < hf.height(); ++y)
        for (std::int64_t x = 0; x < hf.width(); ++x) {
            // The test below asks for "not lower", so an equal neighbour or a NaN on either side
            // rules the sample out.
            bool lowest = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if ((dx || dy) && !(at(x, y) < at(x + dx, y + dy)))
                        lowest = false;
            count += lowest;
        }
    return count;
}

// The samples of the largest 8-connected patch where the ground was cut down
// by at least `depth`, and how far that patch reaches along either axis.
struct patch {
    int samples = 0;
    int reach = 0;
};

patch largest_cut(const terrainutil::heightfield &before, const terrainutil::heightfield &after, float depth)
{
    const std::int64_t w = before.width(), h = before.height();
    std::vector<char> cut(std::size_t(w * h)), seen(std::size_t(w * h));
    for (std::size_t i = 0; i < cut.size(); ++i)
        cut[i] = before.data()[i] - after.data()[i] >= depth;
    patch best;
    for (std::size_t start = 0; start < cut.size(); ++start) {
        if (!cut[start] || seen[start])
            continue;
        std::vector<std::size_t> stack{start};
        // Marked when pushed, not when popped, so that each sample enters the stack once and is
        // counted once.
        seen[start] = 1;
        patch p;
        std::int64_t x0 = w, x1 = -1, y0 = h, y1 = -1;
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            ++p.samples;
            const std::int64_t x = std::int64_t(i) % w, y = std::int64_t(i) / w;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::int64_t nx = x + dx, ny = y + dy;
                    // No wrapping here: a channel that crosses the edge may be split in two, which
                    // can only make the result smaller.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const std::size_t n = std::size_t(nx + w * ny);
                    if (cut[n] && !seen[n]) {
                        seen[n] = 1;
                        stack.push_back(n);
                    }
                }
        }
        // Both ends count: a patch from column 10 to column 41 reaches 32.
        p.reach = int(std::max(x1 - x0, y1 - y0)) + 1;
        if (p.samples > best.samples)
            best = p;
    }
    return best;
}

TEST(HydraulicErosion, GroundPlusSuspendedSedimentStaysTheSame)
{
    terrainutil::heightfield hf = rough_hill(128, 1);
    const std::size_t n = 128 * 128;
    const double before = sum(hf.data(), n);
    terrainutil::hydraulic_erosion model(128, 128, settings);
    platform::worker_pool workers(4);
    for (int i = 0; i < 300; ++i) {
        model.step(hf, workers);
        if (i % 50 == 49) {
            // The total is about two million, so it may drift by about 2.
            ASSERT_NEAR(sum(hf.data(), n) + sum(model.sediment().data(), n), before, before * 1e-6) << i;
        }
    }
    // With nothing suspended, the sums above would hold without testing the exchange between
    // ground and water.
    EXPECT_GT(sum(model.sediment().data(), n), 1.0) << "the water carries something";
    model.settle(hf);
    EXPECT_NEAR(sum(hf.data(), n), before, before * 1e-6);
    EXPECT_EQ(sum(model.sediment().data(), n), 0.0);
}

TEST(HydraulicErosion, FillsSingleSamplePitsAndCutsConnectedChannels)
{
    const terrainutil::heightfield start = rough_hill(128, 2);
    terrainutil::heightfield hf = start;
    terrainutil::hydraulic_erosion model(128, 128, settings);
    platform::worker_pool workers(4);
    for (int i = 0; i < 400; ++i)
        model.step(hf, workers);
    // Settled first, so that the heights compared include what the water still held.
    model.settle(hf);
    const int pits_before = pits(start), pits_after = pits(hf);
    // Whole-number arithmetic: with 100 pits before, fewer than 66 may remain.
    EXPECT_LT(pits_after, pits_before * 2 / 3) << pits_before << " pits before";
    const patch channel = largest_cut(start, hf, 1.0f);
    // Size and reach are both needed: a 10 x 10 hollow has 100 samples but reaches only 10.
    EXPECT_GE(channel.samples, 100);
    EXPECT_GE(channel.reach, 32);
}

// Ground, water and sediment after each step equal the plain model's, bit for
// bit, on a map whose bands of rows do not divide its height and on one band
// alone; with NaNs, NaN where it has NaN.
TEST(HydraulicErosion, EveryStepEqualsThePlainModel)
{
    const struct {
        std::uint32_t width, height;
        double nan_share;
    } cases[] = {{128, 64, 0.0}, {64, 8, 0.0}, {64, 2, 0.0}, {128, 64, 0.002}};
    for (const auto &c : cases) {
        terrainutil::heightfield hf = reference::random_terrain(c.width, c.height, 11, c.nan_share);
        terrainutil::heightfield plain_hf = hf;
        terrainutil::hydraulic_erosion model(c.width, c.height, settings);
        reference::hydraulic_model plain(c.width, c.height, settings);
        platform::worker_pool workers(3);
        for (int i = 0; i < 25; ++i) {
            model.step(hf, workers);
            plain.step(plain_hf);
            const std::size_t n = std::size_t(c.width) * c.height;
            // Compared after each step, ground first, so a failure names the step where the models
            // part, before the error feeds later ones.
            ASSERT_EQ(reference::first_value_difference(hf.data(), plain_hf.data(), n), -1)
                << c.width << "x" << c.height << " step " << i;
            ASSERT_EQ(reference::first_value_difference(model.water().data(), plain.water.data(), n), -1)
                << "water, step " << i;
            ASSERT_EQ(reference::first_value_difference(model.sediment().data(), plain.sediment.data(), n), -1)
                << "sediment, step " << i;
        }
    }
}

TEST(ThreadedHydraulicErosion, SameFieldsForEveryThreadCount)
{
    const terrainutil::heightfield start = reference::random_terrain(256, 128, 7, 0.001);
    struct fields {
        // Held as bits, so the thread counts must agree even on the bits of a NaN and the sign of
        // a zero.
        std::vector<std::uint32_t> ground, water, sediment;
        bool operator==(const fields &) const = default;
    };
    std::vector<fields> results;
    // Each thread count starts over with its own pool, model and copy of the ground.
    // checked_thread_counts() is called again below to name a failure, so it has to give the same
    // order each time.
    for (unsigned threads : checked_thread_counts()) {
        platform::worker_pool workers(threads);
        terrainutil::heightfield hf = start;
        terrainutil::hydraulic_erosion model(256, 128, settings);
        for (int i = 0; i < 30; ++i)
            model.step(hf, workers);
        results.push_back({reference::bits(hf), bits(model.water()), bits(model.sediment())});
    }
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_TRUE(results[i] == results[0]) << checked_thread_counts()[i] << " threads";
}

// Each band's first and last rows get their flux in a pass of their own, the
// rows between as the band goes down: on maps of one row, one column, bands
// of one to four rows, and long thin maps whose rows wrap onto another band,
// the fields equal the plain model's for every thread count.
TEST(ThreadedHydraulicErosion, EveryShapeEqualsThePlainModelForEveryThreadCount)
{
    // On 1 x 1 every neighbour is the sample itself through the wrap; with 7 threads, the maps of
    // 1 and 4 rows have fewer rows than threads.
    const struct {
        std::uint32_t width, height;
    } shapes[] = {{1, 1}, {8, 1}, {1, 16}, {2, 4}, {16, 32}, {64, 4096}, {4096, 64}};
    for (const auto shape : shapes)
        for (unsigned threads : {1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << ", " << threads << " threads");
            terrainutil::heightfield hf = reference::random_terrain(shape.width, shape.height, 12, 0.001);
            terrainutil::heightfield plain_hf = hf;
            terrainutil::hydraulic_erosion model(shape.width, shape.height, settings);
            reference::hydraulic_model plain(shape.width, shape.height, settings);
            platform::worker_pool workers(threads);
            // Later steps work on the water and sediment that earlier ones left, so an error in
            // those fields also reaches the ground.
            for (int i = 0; i < 3; ++i) {
                model.step(hf, workers);
                plain.step(plain_hf);
            }
            const std::size_t n = std::size_t(shape.width) * shape.height;
            EXPECT_EQ(reference::first_value_difference(hf.data(), plain_hf.data(), n), -1);
            EXPECT_EQ(reference::first_value_difference(model.water().data(), plain.water.data(), n), -1);
            EXPECT_EQ(reference::first_value_difference(model.sediment().data(), plain.sediment.data(), n), -1);
        }
}

} // namespace
