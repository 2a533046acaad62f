#pragma once

#include <cstdint>
#include <string>

#include "platform/message.h"

namespace platform
{

inline constexpr std::uint32_t status_title_what = 0x001000FE;
inline constexpr std::uint32_t status_percent_what = 0x001000FF;
// Not a progress message: whether a run that can be cancelled is in progress
// ("Running", int32 1 or 0). Receivers that know nothing of it drop it.
inline constexpr std::uint32_t status_running_what = 0x00100100;

// Receives progress messages. `post` must return at once: a poster never waits
// for the receiver, and posts may come from any thread.
class status_sink
{
  public:
    virtual ~status_sink() = default;
    virtual void post(const message &m) = 0;
};

} // namespace platform

// The one status receiver, published once; null until then (posts are dropped).
platform::status_sink *StatusWindow();
void initStatusWindow(platform::status_sink *sink);

namespace platform
{

// A "Percent" message: the fraction of the work done, 0 to 1.
void post_status_percent(float fraction);
// A "Title" message naming the running operation.
void post_status_title(const std::string &title);
// A "Running" message: a run that can be cancelled started (true) or ended.
void post_status_running(bool running);

} // namespace platform
