/*
 * Tests thermal erosion, which moves material downhill wherever a slope exceeds the talus slope.
 * An erosion object holds slope and rate, and each step changes a heightfield in place using a
 * worker pool the caller supplies. Some tests check what the result must satisfy: material kept,
 * no slope left too steep, gentle ground untouched. The others run the same steps through a plain
 * reference, or through a single thread, and demand equal heights whatever the map's shape and the
 * number of threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "reference/random_terrain.h"
#include "reference/thermal_step.h"
#include "support/worker_threads.h"
#include "terrain/thermal_erosion.h"

namespace
{

// Summed in double, since adding thousands of floats in single precision would lose more than the
// tolerance the caller allows.
double material(const terrainutil::heightfield &hf)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < std::size_t(hf.width()) * hf.height(); ++i)
        sum += hf.data()[i];
    return sum;
}

// The largest amount by which a drop to one of the eight neighbours exceeds
// the talus slope (times the distance), across the wrap too.
double steepest_excess(const terrainutil::heightfield &hf, double slope)
{
    // Starts below any drop, so ground gentler than the talus slope gives a negative result
    // instead of zero.
    double most = -INFINITY;
    for (std::int64_t y = 0; y < hf.height(); ++y)
        for (std::int64_t x = 0; x < hf.width(); ++x)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    // The masks wrap the neighbour's coordinates and need power-of-two sizes: on a
                    // map 64 wide, -1 & 63 is 63 and 64 & 63 is 0.
                    const double drop =
                        double(hf.heightat(float(x), float(y))) -
                        hf.heightat(float((x + dx) & (hf.width() - 1)), float((y + dy) & (hf.height() - 1)));
                    // A diagonal neighbour is about 1.414 away, so at slope 0.6 it may lie about
                    // 0.85 lower before anything counts as excess.
                    most = std::max(most, drop - slope * std::sqrt(double(dx * dx + dy * dy)));
                }
    return most;
}

void erode(terrainutil::heightfield &hf, float slope, float rate, int steps, platform::worker_pool &workers)
{
    // One erosion object serves all the steps, as it would in a longer run.
    terrainutil::thermal_erosion erosion(slope, rate);
    for (int i = 0; i < steps; ++i)
        erosion.step(hf, workers);
}

TEST(ThermalErosion, ConservesMaterialAndLeavesNoSlopeAboveTheTalusAngle)
{
    struct row {
        float slope, rate;
        int steps;
    };
    // The gentlest slope is paired with the lowest rate and needs far more steps to settle.
    for (const row r : {row{0.6f, 0.5f, 400}, row{1.0f, 1.0f, 400}, row{0.1f, 0.3f, 2000}}) {
        SCOPED_TRACE(testing::Message() << "slope " << r.slope << ", rate " << r.rate);
        terrainutil::heightfield hf = reference::random_terrain(64, 32, 5);
        const double before = material(hf);
        // Makes sure the ground starts far too steep; otherwise the final check could pass without
        // any erosion.
        ASSERT_GT(steepest_excess(hf, r.slope), 50.0);
        platform::worker_pool workers(4);
        erode(hf, r.slope, r.rate, r.steps, workers);
        // The tolerance is relative because each transfer rounds to float, and the error grows
        // with the heights.
        EXPECT_NEAR(material(hf), before, before * 1e-6);
        EXPECT_LT(steepest_excess(hf, r.slope), 0.05);
    }
}

TEST(ThermalErosion, GroundWithinTheTalusAngleStaysAsItIs)
{
    terrainutil::heightfield hf(64, 64);
    // A tent that also meets itself across the wrap: x = 63 and x = 1 both add 0.25. Neighbours
    // differ by at most 0.25 straight and 0.5 diagonally, below the 0.6 and 0.85 allowed, so not
    // one bit may change.
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            hf.data()[y * 64 + x] = 100.0f + 0.25f * float(std::min(x, 64 - x) + std::min(y, 64 - y));
    const terrainutil::heightfield before = hf;
    platform::worker_pool workers(2);
    erode(hf, 0.6f, 0.5f, 10, workers);
    EXPECT_EQ(reference::first_difference(hf, before), -1);
}

// Each step equals the plain one bit for bit: on rough ground, with zeros of
// either sign that gain nothing, and with NaNs (NaN where it has NaN).
TEST(ThermalErosion, EveryStepEqualsThePlainStep)
{
    terrainutil::heightfield signed_zeros(64, 64);
    // Every seventh sample is a spike of 3 that sheds material onto the zeros around it. The
    // remaining zeros alternate in sign by index, which shows up a step that adds a zero gain and
    // so turns -0 into +0.
    for (std::size_t i = 0; i < 64 * 64; ++i)
        signed_zeros.data()[i] = i % 7 == 0 ? 3.0f : (i % 2 ? -0.0f : 0.0f);
    const struct {
        terrainutil::heightfield start;
        float slope, rate;
    } cases[] = {{reference::random_terrain(128, 64, 8), 0.84f, 0.5f},
                 {signed_zeros, 0.5f, 1.0f},
                 {reference::random_terrain(64, 128, 9, 0.002), 0.3f, 0.7f}};
    platform::worker_pool workers(3);
    for (const auto &c : cases) {
        terrainutil::heightfield hf = c.start, plain = c.start;
        terrainutil::thermal_erosion erosion(c.slope, c.rate);
        const std::size_t n = std::size_t(hf.width()) * hf.height();
        for (int i = 0; i < 10; ++i) {
            erosion.step(hf, workers);
            reference::thermal_step(plain, c.slope, c.rate);
            // Comparing after each step names the first one that differs, before later steps
            // spread the difference.
            ASSERT_EQ(reference::first_value_difference(hf.data(), plain.data(), n), -1)
                << hf.width() << "x" << hf.height() << " step " << i;
        }
    }
}

TEST(ThreadedThermalErosion, SameBytesForEveryThreadCount)
{
    const terrainutil::heightfield start = reference::random_terrain(256, 128, 6, 0.001);
    terrainutil::heightfield one = start;
    platform::worker_pool single(1);
    // The result on one thread is the yardstick; the pools below must reproduce it from the same
    // start.
    erode(one, 0.5f, 0.5f, 20, single);
    for (unsigned threads : checked_thread_counts()) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        platform::worker_pool workers(threads);
        terrainutil::heightfield hf = start;
        erode(hf, 0.5f, 0.5f, 20, workers);
        EXPECT_EQ(reference::first_difference(hf, one), -1);
    }
}

} // namespace

// The step works in bands of rows whose height follows the thread count:
// maps lower than a band, a single row or column, long thin maps whose rows
// wrap onto the next band's, all equal the plain step for every count.
TEST(ThreadedThermalErosion, EveryShapeEqualsThePlainStepForEveryThreadCount)
{
    // On the one-sample map every neighbour wraps back onto the sample itself, and in a single row
    // or column some do.
    const struct {
        std::uint32_t width, height;
    } shapes[] = {{1, 1}, {2, 2}, {8, 1}, {1, 8}, {4, 2}, {16, 4}, {64, 16}, {32, 256}, {64, 4096}, {4096, 64}};
    for (const auto shape : shapes)
        for (unsigned threads : {1u, 2u, 3u, 7u, 16u}) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << ", " << threads << " threads");
            terrainutil::heightfield hf = reference::random_terrain(shape.width, shape.height, 11, 0.001);
            terrainutil::heightfield plain = hf;
            platform::worker_pool workers(threads);
            terrainutil::thermal_erosion erosion(0.4f, 0.8f);
            for (int i = 0; i < 3; ++i) {
                erosion.step(hf, workers);
                reference::thermal_step(plain, 0.4f, 0.8f);
            }
            EXPECT_EQ(reference::first_value_difference(hf.data(), plain.data(), std::size_t(hf.width()) * hf.height()),
                      -1);
        }
}
