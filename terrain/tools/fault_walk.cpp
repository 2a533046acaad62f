#include "terrain/tools/fault_walk.h"

#include <cmath>

#include "platform/status_sink.h"

namespace terraintool
{

void fault_walk(terrainutil::heightfield &hf, float x1, float y1, float x2, float y2, float amount, float radius,
                const run_control *control)
{
    // Equal (or NaN) end points: finished before the first stroke, and the
    // slope below would divide by zero.
    if (!(x1 < x2) && !(x1 > x2))
        return;
    const float dx = x2 - x1;
    const float s = dx / std::fabs(dx);
    const float m = (y2 - y1) / dx;
    float cx = x1;
    float cy = y1;
    const bool rightwards = x1 < x2;
    // A wide brush makes one stroke millions of cells: the brush asks too.
    terrainutil::work_meter meter([control] { return stop_requested(control); });
    while (rightwards ? cx < x2 : cx > x2) {
        if (stop_requested(control))
            return;
        hf.raise(cx, cy, amount, radius, meter);
        if (meter.stopped())
            return;
        cx += s;
        cy += m;
    }
}

void report_fault_progress(float &progress, std::int32_t i, std::int32_t n)
{
    progress = static_cast<float>(i) / static_cast<float>(n);
    if ((std::int64_t{100} * i / n) % 2 == 0)
        platform::post_status_percent(progress);
}

} // namespace terraintool
