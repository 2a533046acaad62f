#pragma once

#include <atomic>
#include <cstdint>

namespace v_gui
{

// Kinds of point request; a point is the only one there is.
inline constexpr std::int32_t capture_point = 1;

// What the view commands act on: the terrain view in the editor, or nothing
// visible when there is no display. Called on the thread running the engine.
class point_capture_target
{
  public:
    virtual ~point_capture_target() = default;

    // A getmousepoint request waits: clicks in the view now deliver points.
    virtual void arm_point_capture(std::int32_t kind) = 0;
    // The request completed; the kind keeps its value.
    virtual void disarm_point_capture() = 0;
    // Redraws the whole view, re-shading it if the heights changed.
    virtual void refresh_view() = 0;
};

// The target without a display: it keeps the capture state that a view would
// show, and a refresh has nothing to redraw.
class headless_view : public point_capture_target
{
  public:
    void arm_point_capture(std::int32_t kind) override
    {
        capture_kind = kind;
        point_capture = true;
    }
    void disarm_point_capture() override { point_capture = false; }
    void refresh_view() override {}

    std::atomic<bool> point_capture{false};
    std::atomic<std::int32_t> capture_kind{0};
};

} // namespace v_gui
