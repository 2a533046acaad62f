#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/worker_pool.h"

// The thread setting for one scope, put back after it.
class scoped_worker_threads
{
  public:
    explicit scoped_worker_threads(unsigned threads) : saved_(platform::worker_threads())
    {
        platform::set_worker_threads(threads);
    }
    scoped_worker_threads(const scoped_worker_threads &) = delete;
    scoped_worker_threads &operator=(const scoped_worker_threads &) = delete;
    ~scoped_worker_threads() { platform::set_worker_threads(saved_); }

  private:
    unsigned saved_;
};

// The thread counts every parallel result is checked at: one, two, an odd
// count that divides no power of two, and every core.
inline std::vector<unsigned> checked_thread_counts()
{
    return {1, 2, 7, platform::every_core()};
}

// What `make` returns with each checked thread count set, the first of them
// (one thread) first.
template <class Result> std::vector<Result> results_by_thread_count(const std::function<Result()> &make)
{
    std::vector<Result> results;
    for (unsigned threads : checked_thread_counts()) {
        scoped_worker_threads scope(threads);
        results.push_back(make());
    }
    return results;
}
