/*
 * Drives a tool's step in a counted loop on the calling thread; a count of zero or less posts just
 * the opening messages.
 */
#include "terrain/tools/stepped_run.h"

#include "platform/status_sink.h"

namespace terraintool
{

void run_steps(const tool_base &tool, const char *title, std::int32_t steps,
               const std::function<void(std::int32_t)> &step)
{
    post_run_opening(title);
    for (std::int32_t i = 0; i < steps; ++i) {
        if (tool.cancelled())
            return;
        // Four steps post 0, 0.25, 0.5 and 0.75.
        platform::post_status_percent(static_cast<float>(i) / static_cast<float>(steps));
        step(i);
    }
}

} // namespace terraintool
