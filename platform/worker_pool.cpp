/*
 * Shares out the items of a loop among the caller and helper threads that sleep between loops.
 * for_each publishes the loop under mutex_ and raises generation_, which lets serve wake in the
 * helpers; caller and helpers then draw indices from next_ in run_items. The caller waits for
 * working_ to fall to 0, so body has to live only as long as the call.
 */
#include "platform/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <utility>

namespace platform
{

namespace
{

std::atomic<unsigned> chosen_threads{0};

// Set while this thread runs an item: a loop it starts then runs inline.
thread_local bool running_item = false;

} // namespace

void set_worker_threads(unsigned threads) noexcept
{
    chosen_threads.store(threads, std::memory_order_relaxed);
}

unsigned worker_threads() noexcept
{
    const unsigned chosen = chosen_threads.load(std::memory_order_relaxed);
    return chosen ? chosen : every_core();
}

unsigned every_core() noexcept
{
    return std::max(1u, std::thread::hardware_concurrency());
}

worker_pool::worker_pool(unsigned threads) : threads_(threads ? threads : worker_threads()) {}

worker_pool::~worker_pool()
{
    {
        // Set under the mutex, or a helper that has just tested the condition but does not sleep
        // yet would miss the wake-up and the join would hang.
        std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread &helper : helpers_)
        helper.join();
}

void worker_pool::for_each(std::size_t count, const std::function<void(std::size_t)> &body)
{
    std::unique_lock job(busy_, std::defer_lock);
    // running_item is tested first: inside an item this thread may already hold busy_, and
    // try_lock on it again is undefined.
    if (count > 1 && threads_ > 1 && !running_item)
        job.try_lock();
    if (!job.owns_lock()) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }

    // Helpers start with the first loop that wants them.
    const std::size_t wanted = std::min<std::size_t>(threads_ - 1, count - 1);
    try {
        while (helpers_.size() < wanted) {
            std::uint64_t seen;
            {
                // Read before the helper starts, so that one that gets going only after
                // ++generation_ below still sees a change and joins in. If it slept through the
                // loop, working_ would never reach 0.
                std::lock_guard guard(mutex_);
                seen = generation_;
            }
            helpers_.emplace_back([this, index = unsigned(helpers_.size()), seen] { serve(index, seen); });
        }
    } catch (const std::system_error &) {
        // Fewer threads only take longer.
    }
    {
        std::lock_guard guard(mutex_);
        body_ = &body;
        count_ = count;
        next_.store(0, std::memory_order_relaxed);
        failure_ = nullptr;
        // An earlier, longer loop may have left more helpers than wanted: with 7 helpers and 3
        // items, 2 help and those with index 2 to 6 go back to sleep.
        helping_ = unsigned(std::min(wanted, helpers_.size()));
        working_ = helping_;
        ++generation_;
    }
    wake_.notify_all();
    run_items();
    std::exception_ptr failure;
    {
        std::unique_lock guard(mutex_);
        done_.wait(guard, [this] { return working_ == 0; });
        body_ = nullptr;
        failure = std::exchange(failure_, nullptr);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void worker_pool::serve(unsigned index, std::uint64_t seen)
{
    std::unique_lock guard(mutex_);
    for (;;) {
        wake_.wait(guard, [&] { return stopping_ || generation_ != seen; });
        if (stopping_)
            return;
        seen = generation_;
        if (index >= helping_)
            continue;
        guard.unlock();
        run_items();
        guard.lock();
        if (--working_ == 0)
            done_.notify_one();
    }
}

void worker_pool::run_items()
{
    running_item = true;
    for (;;) {
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_)
            break;
        try {
            (*body_)(i);
        } catch (...) {
            std::lock_guard guard(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            // Later draws land at or past count_, so no new item starts; items already begun still
            // finish.
            next_.store(count_, std::memory_order_relaxed);
        }
    }
    running_item = false;
}

void parallel_for(std::size_t count, const std::function<void(std::size_t)> &body)
{
    // At least 1, as 0 would ask for the setting; 3 items with a setting of 8 make a pool of 3.
    worker_pool pool(unsigned(std::clamp<std::size_t>(count, 1, worker_threads())));
    pool.for_each(count, body);
}

} // namespace platform
