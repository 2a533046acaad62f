/*
 * Hands progress messages to a single receiver held in an atomic pointer. A post loads that
 * pointer once, then builds its message and passes it on; without a receiver it builds nothing.
 */
#include "platform/status_sink.h"

#include <atomic>

namespace
{
std::atomic<platform::status_sink *> status_window{nullptr};
}

platform::status_sink *StatusWindow()
{
    return status_window.load(std::memory_order_acquire);
}

void initStatusWindow(platform::status_sink *sink)
{
    // Pairs with the acquire load above: a poster that sees the pointer also sees what was written
    // to the sink before this call.
    status_window.store(sink, std::memory_order_release);
}

namespace platform
{

void post_status_percent(float fraction)
{
    if (status_sink *sink = StatusWindow()) {
        message m(status_percent_what);
        m.add_float("Percent", fraction);
        sink->post(m);
    }
}

void post_status_title(const std::string &title)
{
    if (status_sink *sink = StatusWindow()) {
        message m(status_title_what);
        m.add_string("Title", title);
        sink->post(m);
    }
}

void post_status_running(bool running)
{
    if (status_sink *sink = StatusWindow()) {
        message m(status_running_what);
        m.add_int32("Running", running ? 1 : 0);
        sink->post(m);
    }
}

} // namespace platform
