/*
 * Tests the threaded rain sweep that works tile by tile. A plain reference sweeps the tiles in the
 * same order, and the threaded one must match it exactly for each pool size, brush width and map
 * shape tried. The sequential sweep serves as a contrast, proving that tile order matters to the
 * result. The last two tests pass a callback that asks the sweep to stop, and check what a sweep
 * cut short leaves behind.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "reference/rain_sweep.h"
#include "reference/random_terrain.h"
#include "support/worker_threads.h"
#include "terrain/rain_sweep.h"

namespace
{

// One map size and brush; what labels the case in failure messages.
struct tiled_case {
    std::uint32_t width, height;
    float slough, slough_width;
    const char *what;
};

// Tiles of 64 (one, two and eight across), of 128 from slough-width 31 on,
// wide brushes off the offset table, and maps too small for an even number of
// tiles, which take the sequential order.
const tiled_case cases[] = {
    {1024, 1024, 0.1f, 1.5f, "the default brush on the editor's map"},
    {256, 128, 0.7f, 2.0f, "four by two tiles of 64"},
    {128, 512, 0.3f, 5.5f, "two by eight tiles"},
    {128, 128, 0.2f, 30.9f, "the widest brush with tiles of 64"},
    {512, 256, 0.2f, 31.0f, "tiles of 128"},
    {256, 256, 0.05f, 40.0f, "a brush beyond the offset table"},
    {256, 64, 0.5f, 1.5f, "one tile down: sequential"},
    {128, 256, 0.5f, 70.0f, "tiles of 256 on a map 128 across: sequential"},
    {64, 64, 0.5f, 0.49f, "a brush that writes nothing"},
};

TEST(ThreadedTiledRainSweep, EqualsThePlainTiledOrderOnAnyNumberOfThreads)
{
    // Raised before use, so the cases get seeds 41 to 49. Odd seeds pass 0.001 as the last
    // argument to random_terrain and even seeds 0.0, which alternates the two kinds of ground.
    std::uint32_t seed = 40;
    for (const tiled_case &c : cases) {
        SCOPED_TRACE(c.what);
        ++seed;
        const terrainutil::heightfield start =
            reference::random_terrain(c.width, c.height, seed, seed % 2 ? 0.001 : 0.0);
        terrainutil::heightfield plain = start;
        reference::rain_erosion_sweep_tiled(plain, c.slough, c.slough_width);
        for (unsigned threads : checked_thread_counts()) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            platform::worker_pool workers(threads);
            terrainutil::heightfield tiled = start;
            // Cleared first, so that a true flag afterwards can only come from the sweep. Even the
            // brush that writes nothing has to set it.
            tiled.dirty = false;
            terrainutil::rain_erosion_sweep_tiled(tiled, c.slough, c.slough_width, workers);
            EXPECT_TRUE(tiled.dirty);
            ASSERT_EQ(reference::first_difference(tiled, plain), -1);
        }
    }
}

TEST(ThreadedTiledRainSweep, RepeatedSweepsStayEqualAndDifferFromTheSequentialOrder)
{
    const terrainutil::heightfield start = reference::random_terrain(256, 256, 3);
    // All four start from the same ground and are swept three times, so an error in one sweep
    // feeds into the next and cannot stay hidden.
    terrainutil::heightfield plain = start, one = start, many = start, sequential = start;
    platform::worker_pool single(1), every(platform::every_core());
    for (int i = 0; i < 3; ++i) {
        reference::rain_erosion_sweep_tiled(plain, 0.1f, 1.5f);
        terrainutil::rain_erosion_sweep_tiled(one, 0.1f, 1.5f, single);
        terrainutil::rain_erosion_sweep_tiled(many, 0.1f, 1.5f, every);
        terrainutil::rain_erosion_sweep(sequential, 0.1f, 1.5f);
    }
    EXPECT_EQ(reference::first_difference(one, plain), -1);
    EXPECT_EQ(reference::first_difference(many, plain), -1);
    // If both orders gave the same heights, the comparisons above could not tell a tiled sweep
    // from a sequential one.
    EXPECT_NE(reference::first_difference(sequential, plain), -1) << "the order is a different one";
}

TEST(ThreadedTiledRainSweep, StopsBeforeTheNextColumnOnceAsked)
{
    const terrainutil::heightfield start = reference::random_terrain(512, 512, 4);
    platform::worker_pool workers(4);
    // Atomic because worker threads may call the callback at the same time.
    std::atomic<int> asked{0};
    terrainutil::heightfield hf = start;
    // The first three calls answer no; the fourth and all later ones answer yes.
    terrainutil::rain_erosion_sweep_tiled(hf, 0.1f, 1.5f, workers, [&] { return ++asked > 3; });
    // At most one more column per thread starts after the answer turned.
    EXPECT_LT(asked.load(), 3 + 1 + 4 + 1);
    EXPECT_NE(reference::first_difference(hf, start), -1) << "the first tiles were done";
    terrainutil::heightfield whole = start;
    terrainutil::rain_erosion_sweep_tiled(whole, 0.1f, 1.5f, workers);
    // Together with the check above this shows a sweep stopped partway: some tiles done, others
    // not.
    EXPECT_NE(reference::first_difference(hf, whole), -1);
}

// Every row goes back as it came in even when no tile ran: the working copy
// still holds another map's sweep.
TEST(ThreadedTiledRainSweep, StoppedBeforeItsFirstColumnLeavesTheHeightsAsTheyWere)
{
    const terrainutil::heightfield start = reference::random_terrain(512, 256, 5);
    for (unsigned threads : checked_thread_counts()) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        platform::worker_pool workers(threads);
        terrainutil::heightfield other = reference::random_terrain(512, 256, 6);
        terrainutil::rain_erosion_sweep_tiled(other, 0.1f, 1.5f, workers);
        terrainutil::heightfield hf = start;
        // Says yes at the very first question, so no column may start.
        terrainutil::rain_erosion_sweep_tiled(hf, 0.1f, 1.5f, workers, [] { return true; });
        EXPECT_EQ(reference::first_difference(hf, start), -1);
    }
}

} // namespace
