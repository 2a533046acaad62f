#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace platform
{

// Priorities of the old platform; only a hint here (names and priorities are
// set where the host allows it, never required).
inline constexpr int low_priority = 5;
inline constexpr int normal_priority = 10;

// A named thread that runs its entry once; joined on destruction unless detached.
class named_thread
{
  public:
    named_thread(std::string name, int priority, std::function<void()> entry);
    named_thread(const named_thread &) = delete;
    named_thread &operator=(const named_thread &) = delete;
    ~named_thread();

    void join();
    void detach();
    const std::string &name() const { return name_; }

  private:
    std::string name_;
    std::thread thread_;
};

// Microseconds since an arbitrary fixed point (the host's monotonic clock).
std::int64_t system_time();

void snooze(std::int64_t microseconds);

// Adds atomically and returns the value held before the addition.
inline std::int32_t atomic_add(std::atomic<std::int32_t> &value, std::int32_t delta)
{
    return value.fetch_add(delta);
}

// Name of the calling thread as set by named_thread (empty for others).
std::string current_thread_name();

} // namespace platform
