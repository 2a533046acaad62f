/*
 * Checks that a worker pool runs each item of a loop exactly once and returns when all are done,
 * whatever the thread and item counts. Further tests cover real concurrency, loops nested or
 * started side by side, exceptions, and the setting that sizes new pools. Most count runs per item
 * in plain integers, which is sound only while no two threads get the same index.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"
#include "support/worker_threads.h"

namespace
{

TEST(ThreadedWorkerPool, RunsEveryItemOnceForAnyThreadAndItemCount)
{
    for (unsigned threads : {1u, 2u, 7u, 32u})
        for (std::size_t items : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(1000)}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << items << " items");
            platform::worker_pool pool(threads);
            // Two loops on one pool: the helpers wait between them.
            for (int loop = 0; loop < 2; ++loop) {
                std::vector<int> runs(items, 0);
                pool.for_each(items, [&](std::size_t i) { ++runs[i]; });
                EXPECT_EQ(runs, std::vector<int>(items, 1));
            }
        }
}

TEST(ThreadedWorkerPool, UsesSeveralThreadsWhenAsked)
{
    platform::worker_pool pool(4);
    std::atomic<int> inside{0}, most{0};
    pool.for_each(64, [&](std::size_t) {
        const int now = ++inside;
        // Raises most to now unless it is already as high. A failed exchange reloads seen, so the
        // test is repeated against the newer maximum.
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);)
            ;
        // Keeps an item inside long enough for other threads to enter theirs; empty items could
        // all finish on one thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --inside;
    });
    EXPECT_GT(most.load(), 1);
    EXPECT_LE(most.load(), 4);
}

TEST(ThreadedWorkerPool, ALoopInsideAnItemOrBesideAnotherLoopRunsOnItsCaller)
{
    platform::worker_pool pool(4);
    std::vector<std::vector<int>> inner(8, std::vector<int>(5, 0));
    pool.for_each(8, [&](std::size_t i) {
        const std::thread::id outer = std::this_thread::get_id();
        // The pool is busy with the outer loop, so the inner one must not wait for helpers: it
        // runs on the thread of its item.
        pool.for_each(5, [&](std::size_t j) {
            EXPECT_EQ(std::this_thread::get_id(), outer);
            ++inner[i][j];
        });
    });
    EXPECT_EQ(inner, std::vector<std::vector<int>>(8, std::vector<int>(5, 1)));

    // Two threads start loops on one pool at once: both finish, each complete.
    std::vector<int> a(500, 0), b(500, 0);
    std::thread other([&] { pool.for_each(a.size(), [&](std::size_t i) { ++a[i]; }); });
    pool.for_each(b.size(), [&](std::size_t i) { ++b[i]; });
    other.join();
    EXPECT_EQ(a, std::vector<int>(500, 1));
    EXPECT_EQ(b, std::vector<int>(500, 1));
}

TEST(ThreadedWorkerPool, AnItemsExceptionReachesTheCallerAndThePoolGoesOn)
{
    platform::worker_pool pool(3);
    EXPECT_THROW(pool.for_each(100,
                               [](std::size_t i) {
                                   if (i == 17)
                                       throw std::runtime_error("item 17");
                               }),
                 std::runtime_error);
    std::atomic<int> runs{0};
    // Ten runs show that the failed loop left no items behind and no helper lost.
    pool.for_each(10, [&](std::size_t) { ++runs; });
    EXPECT_EQ(runs.load(), 10);
}

TEST(ThreadedWorkerPool, TheSettingSizesNewPoolsAndZeroMeansEveryCore)
{
    {
        // The inner block ends this setting before the next one is made.
        scoped_worker_threads three(3);
        EXPECT_EQ(platform::worker_pool().threads(), 3u);
        std::vector<int> runs(50, 0);
        platform::parallel_for(runs.size(), [&](std::size_t i) { ++runs[i]; });
        EXPECT_EQ(runs, std::vector<int>(50, 1));
    }
    scoped_worker_threads every(0);
    EXPECT_EQ(platform::worker_threads(), platform::every_core());
}

} // namespace
