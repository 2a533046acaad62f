#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform
{

// How many threads parallel work may use: the process's one setting, set by
// vellacor-cli's --threads and the editor's preference, read as each piece of
// parallel work starts. Results never depend on it, only the time they take.
// 0 stands for every core.
void set_worker_threads(unsigned threads) noexcept;
unsigned worker_threads() noexcept;
// The cores the host offers, at least 1.
unsigned every_core() noexcept;

// A small set of threads that runs the items of one loop at a time, the
// calling thread included. Which thread runs an item follows no order, so an
// item must write only what no other item of the loop reads or writes: then
// the result is the same bytes for any number of threads.
class worker_pool
{
  public:
    // `threads` counts the calling thread; 0 takes the setting above.
    explicit worker_pool(unsigned threads = 0);
    worker_pool(const worker_pool &) = delete;
    worker_pool &operator=(const worker_pool &) = delete;
    ~worker_pool();

    unsigned threads() const { return threads_; }

    // Calls body(i) for every i in [0, count) and returns once all are done.
    // A loop started from inside an item, or while another thread's loop
    // runs, runs on its caller alone. The first exception an item throws is
    // rethrown here after the loop ends; items not yet started are skipped.
    void for_each(std::size_t count, const std::function<void(std::size_t)> &body);

  private:
    void serve(unsigned index, std::uint64_t seen);
    void run_items();

    const unsigned threads_;
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // Held by the thread whose loop runs.
    std::mutex busy_;
    // The loop in progress, guarded by mutex_ except the item counter.
    const std::function<void(std::size_t)> *body_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::uint64_t generation_ = 0;
    unsigned helping_ = 0; // helpers taking part in the loop
    unsigned working_ = 0;
    bool stopping_ = false;
    std::exception_ptr failure_;
};

// One loop on a pool of the setting's size that lives as long as the loop.
void parallel_for(std::size_t count, const std::function<void(std::size_t)> &body);

} // namespace platform
