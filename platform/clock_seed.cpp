#include "platform/clock_seed.h"

#include <atomic>

#include "platform/thread.h"

namespace platform
{

namespace
{
std::atomic<bool> seed_fixed{false};
std::atomic<std::uint32_t> seed_base{0};
std::atomic<std::uint32_t> seed_requests{0};
} // namespace

std::uint32_t clock_seed()
{
    if (!seed_fixed.load())
        return static_cast<std::uint32_t>(system_time());
    return seed_base.load() + seed_requests.fetch_add(1);
}

void fix_clock_seed(std::uint32_t base)
{
    seed_base.store(base);
    seed_requests.store(0);
    seed_fixed.store(true);
}

} // namespace platform
