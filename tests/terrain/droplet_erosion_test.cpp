/*
 * Rolls droplets over random terrains and compares the resulting heights exactly, to show that the
 * outcome follows the settings and the droplet count, not the number of workers. Each run works on
 * its own copy of the start terrain, so one start serves many runs. A first_difference of -1 means
 * that two fields are equal.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "reference/random_terrain.h"
#include "support/worker_threads.h"
#include "terrain/droplet_erosion.h"

namespace
{

const terrainutil::droplet_settings settings{7, 30, 3, 0.05f, 4.0f, 0.3f, 0.3f, 0.01f};

double material(const terrainutil::heightfield &hf)
{
    // Summed in double: over 65536 samples, rounding in a float sum could exceed the one part in a
    // million allowed below.
    double sum = 0.0;
    for (std::size_t i = 0; i < std::size_t(hf.width()) * hf.height(); ++i)
        sum += hf.data()[i];
    return sum;
}

terrainutil::heightfield rolled(terrainutil::heightfield hf, const terrainutil::droplet_settings &s,
                                std::uint64_t count, platform::worker_pool &workers)
{
    terrainutil::roll_droplets(hf, s, 0, count, workers, [](std::uint64_t) { return true; });
    return hf;
}

// Tiles of 128 on the larger map (four across, eight down); the smaller one
// holds no even number of them and takes the droplets in index order.
TEST(ThreadedDropletErosion, SameBytesForEveryThreadCountTiledOrNot)
{
    for (std::uint32_t side : {512u, 128u}) {
        SCOPED_TRACE(side);
        const terrainutil::heightfield start = reference::random_terrain(side, 2 * side, 3, 0.0005);
        platform::worker_pool one(1);
        const terrainutil::heightfield expected = rolled(start, settings, 40000, one);
        // Without this, a run that moved nothing would pass each comparison below.
        EXPECT_NE(reference::first_difference(expected, start), -1);
        for (unsigned threads : checked_thread_counts()) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            platform::worker_pool workers(threads);
            EXPECT_EQ(reference::first_difference(rolled(start, settings, 40000, workers), expected), -1);
        }
    }
}

TEST(DropletErosion, TheSeedKeysTheDropletsAndMaterialStays)
{
    const terrainutil::heightfield start = reference::random_terrain(256, 256, 4);
    platform::worker_pool workers(4);
    const terrainutil::heightfield a = rolled(start, settings, 20000, workers);
    EXPECT_EQ(reference::first_difference(rolled(start, settings, 20000, workers), a), -1);
    terrainutil::droplet_settings other = settings;
    other.seed = 8;
    EXPECT_NE(reference::first_difference(rolled(start, other, 20000, workers), a), -1);
    const double before = material(start);
    EXPECT_NEAR(material(a), before, before * 1e-6);
}

TEST(DropletErosion, StopsAfterTheBatchWhoseReportSaysSo)
{
    const terrainutil::heightfield start = reference::random_terrain(256, 256, 5);
    platform::worker_pool workers(2);
    terrainutil::heightfield stopped = start;
    std::vector<std::uint64_t> reports;
    // Three batches and 5 droplets leave work undone after the second report, so a stop that was
    // ignored would show in both checks.
    terrainutil::roll_droplets(stopped, settings, 0, 3 * terrainutil::droplet_batch + 5, workers,
                               [&](std::uint64_t done) {
                                   reports.push_back(done);
                                   // The size is 1 at the first report, which goes on, and 2 at
                                   // the second, which stops.
                                   return reports.size() < 2;
                               });
    EXPECT_EQ(reports, (std::vector<std::uint64_t>{terrainutil::droplet_batch, 2 * terrainutil::droplet_batch}));
    // The batch whose report returned false is kept whole: the heights equal those of a run asked
    // for exactly two batches.
    EXPECT_EQ(reference::first_difference(stopped, rolled(start, settings, 2 * terrainutil::droplet_batch, workers)),
              -1);
}

} // namespace
