#pragma once

#include "platform/message.h"

namespace v_gui
{

// A window that takes messages: PostMessage queues one for its
// MessageReceived on the GUI thread and returns at once.
class looper
{
  public:
    virtual ~looper() = default;
    virtual void PostMessage(platform::message m) = 0;
};

// The `what` of the point message a click posts while a point request waits.
inline constexpr std::uint32_t mouse_click_what = 1;

} // namespace v_gui
