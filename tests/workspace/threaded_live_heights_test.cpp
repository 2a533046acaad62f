#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "workspace/live_heights.h"

namespace
{

using namespace std::chrono_literals;

// Every sample of `hf` holds the same value.
bool whole(const terrainutil::heightfield &hf)
{
    const float *first = hf.data(), *end = first + std::size_t(hf.width()) * hf.height();
    return std::all_of(first, end, [&](float h) { return h == *first; });
}

} // namespace

// A run writes iteration i into every sample before it ends the iteration;
// the watcher, on its own thread, only ever sees whole iterations, in order.
TEST(ThreadedLiveHeights, WatcherSeesOnlyWholeIterationsInOrder)
{
    v_gui::live_heights live(std::chrono::steady_clock::duration::zero());
    live.set_watched(true);
    std::atomic<bool> finished{false};
    int seen = 0;
    float last = -1.0f;
    bool torn = false, backwards = false;
    std::thread watcher([&] {
        for (bool last_round = false; !last_round;) {
            last_round = finished.load();
            if (auto copy = live.take()) {
                ++seen;
                torn = torn || !whole(*copy);
                backwards = backwards || copy->data()[0] <= last;
                last = copy->data()[0];
                live.give_back(std::move(copy));
            }
        }
    });
    terrainutil::heightfield hf(64, 64, 0.0f);
    for (int i = 0; i < 3000; ++i) {
        std::fill(hf.data(), hf.data() + 64 * 64, float(i));
        live.iteration_ended(hf);
    }
    finished = true;
    watcher.join();
    EXPECT_FALSE(torn);
    EXPECT_FALSE(backwards);
    EXPECT_GT(seen, 0);
    EXPECT_EQ(last, 2999.0f) << "the last iteration is the last copy";
}

TEST(ThreadedLiveHeights, CopiesOnlyWhileWatchedAndAtMostOncePerInterval)
{
    terrainutil::heightfield hf(16, 16, 5.0f);
    v_gui::live_heights unwatched(std::chrono::steady_clock::duration::zero());
    unwatched.iteration_ended(hf);
    EXPECT_EQ(unwatched.take(), nullptr);

    v_gui::live_heights slow(1h);
    slow.set_watched(true);
    slow.iteration_ended(hf);
    hf.data()[0] = 6.0f;
    slow.iteration_ended(hf);
    const auto copy = slow.take();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->data()[0], 5.0f) << "the second iteration came within the interval";
    EXPECT_EQ(slow.take(), nullptr);

    // A copy not taken before the change ended is dropped.
    v_gui::live_heights fast(std::chrono::steady_clock::duration::zero());
    fast.set_watched(true);
    fast.iteration_ended(hf);
    fast.discard();
    EXPECT_EQ(fast.take(), nullptr);
}

// With the 3D view closed the terrain view wants each run's last state only:
// iterations copy nothing, the run's end does, whatever the interval.
TEST(ThreadedLiveHeights, OnlyRunEndsCopyWhenNobodyWatchesTheTerrainGrow)
{
    terrainutil::heightfield hf(16, 16, 5.0f);
    v_gui::live_heights live(1h);
    live.set_watched(true);
    live.set_only_run_ends(true);
    live.iteration_ended(hf);
    EXPECT_EQ(live.take(), nullptr);
    hf.data()[0] = 6.0f;
    live.run_ended(hf);
    const auto last = live.take();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->data()[0], 6.0f);

    live.set_only_run_ends(false);
    live.iteration_ended(hf);
    EXPECT_NE(live.take(), nullptr) << "watched grow again, iterations copy";
}

// The copy a watcher keeps while it shows it is its own: later iterations
// never show in it, whether they come before it takes the next or after,
// and once it is given back the run fills it again.
TEST(ThreadedLiveHeights, ACopyKeptWhileShownNeverChangesUnderTheWatcher)
{
    v_gui::live_heights live(std::chrono::steady_clock::duration::zero());
    live.set_watched(true);
    terrainutil::heightfield hf(32, 32, 1.0f);
    live.iteration_ended(hf);
    std::unique_ptr<terrainutil::heightfield> shown = live.take();
    ASSERT_NE(shown, nullptr);
    for (float i : {2.0f, 3.0f}) {
        std::fill(hf.data(), hf.data() + 32 * 32, i);
        live.iteration_ended(hf);
    }
    EXPECT_TRUE(whole(*shown));
    EXPECT_EQ(shown->data()[0], 1.0f);
    std::unique_ptr<terrainutil::heightfield> next = live.take();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->data()[0], 3.0f) << "the newest iteration";

    const terrainutil::heightfield *given = shown.get();
    live.give_back(std::move(shown));
    std::fill(hf.data(), hf.data() + 32 * 32, 4.0f);
    live.iteration_ended(hf);
    EXPECT_EQ(next->data()[0], 3.0f);
    const std::unique_ptr<terrainutil::heightfield> refilled = live.take();
    ASSERT_NE(refilled, nullptr);
    EXPECT_EQ(refilled.get(), given) << "the copy given back is filled again";
    EXPECT_EQ(refilled->data()[0], 4.0f);
}
