/*
 * Hands out seeds from one process-wide state behind a mutex. A fixed base wins over a kept clock
 * reading, which wins over a fresh one; fixing the seed or starting afresh drops both the count
 * and the reading.
 */
#include "platform/clock_seed.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/thread.h"

namespace platform
{

namespace
{

struct seed_source {
    std::mutex mutex;
    std::optional<std::uint32_t> base;   // set once fixed
    std::uint32_t requests = 0;          // since it was fixed
    std::optional<std::uint32_t> peeked; // a clock reading kept for the next request
};

seed_source &source()
{
    static seed_source s;
    return s;
}

} // namespace

std::uint32_t clock_seed()
{
    seed_source &s = source();
    std::lock_guard guard(s.mutex);
    // With base 4294967295 the first request returns that and the second wraps to 0.
    if (s.base)
        return *s.base + s.requests++;
    // Taking the reading empties it, so one peek serves a single request.
    if (s.peeked)
        return *std::exchange(s.peeked, std::nullopt);
    return static_cast<std::uint32_t>(system_time());
}

void fix_clock_seed(std::uint32_t base)
{
    seed_source &s = source();
    std::lock_guard guard(s.mutex);
    s.base = base;
    s.requests = 0;
    s.peeked.reset();
}

void start_random(std::optional<std::uint32_t> seed)
{
    ::srandom(seed.value_or(1));
    seed_source &s = source();
    std::lock_guard guard(s.mutex);
    s.base = seed;
    s.requests = 0;
    s.peeked.reset();
}

std::uint32_t next_clock_seed()
{
    seed_source &s = source();
    std::lock_guard guard(s.mutex);
    if (s.base)
        return *s.base + s.requests;
    if (!s.peeked)
        s.peeked = static_cast<std::uint32_t>(system_time());
    return *s.peeked;
}

} // namespace platform
