#include "terrain/tools/collagen_peak_builder.h"

#include <cmath>
#include <cstdlib>

#include "platform/clock_seed.h"
#include "platform/conversions.h"
#include "platform/status_sink.h"
#include "terrain/tools/fault_walk.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/stoppable_smooth.h"

namespace terraintool
{

collagen_peak_builder::collagen_peak_builder()
{
    create_int_property("num-iterations", 1000);
    create_float_property("ridge-width", 8.0f);
    create_float_property("ridge-height", 0.25f);
    create_float_property("peak-size", 50.0f);
    create_float_property("start-x", 100.0f);
    create_float_property("start-y", 100.0f);
}

void collagen_peak_builder::properties_changed()
{
    get_int_property("num-iterations", &num_iterations);
    get_float_property("ridge-width", &ridge_width);
    get_float_property("ridge-height", &ridge_height);
    get_float_property("peak-size", &peak_size);
    get_float_property("start-x", &start_x);
    get_float_property("start-y", &start_y);
}

bool collagen_peak_builder::refused() const
{
    // Below 1 the length draw has no range.
    if (!(peak_size >= 1.0f)) {
        refuse_run(script_name, "peak-size must be at least 1");
        return true;
    }
    if (!std::isfinite(start_x) || !std::isfinite(start_y)) {
        refuse_run(script_name,
                   std::isfinite(start_x) ? "start-y must be a finite number" : "start-x must be a finite number");
        return true;
    }
    // Every ridge stays inside the smoothed square, so this also keeps the
    // walks' steps exact, and it rules out a peak-size whose low 32 bits are 0.
    if (!steps_of_one_end(start_x - peak_size, start_x + peak_size)) {
        refuse_run(script_name, "start-x - peak-size to start-x + peak-size must lie within -16777216 to 16777216");
        return true;
    }
    if (!steps_of_one_end(start_y - peak_size, start_y + peak_size)) {
        refuse_run(script_name, "start-y - peak-size to start-y + peak-size must lie within -16777216 to 16777216");
        return true;
    }
    if (num_iterations > 0 && !brush_ends(ridge_width)) {
        refuse_run(script_name, "ridge-width must be below 8388608");
        return true;
    }
    return false;
}

void collagen_peak_builder::Run(terrainutil::heightfield *hf)
{
    if (refused())
        return;
    const float sx = start_x;
    const float sy = start_y;
    post_run_opening("Running collagen/faulting peak build tool");
    srandom(platform::clock_seed());
    for (std::int32_t i = 0; i < num_iterations; ++i) {
        if (cancelled())
            return;
        const long degrees = random() % 360;
        const auto length =
            static_cast<unsigned long>(random()) % static_cast<std::uint32_t>(platform::to_i32(peak_size));
        const double angle = static_cast<double>(degrees) * 0.017453292519943295;
        const auto xe = static_cast<float>(static_cast<double>(sx) + static_cast<double>(length) * std::cos(angle));
        const auto ye = static_cast<float>(static_cast<double>(sy) + static_cast<double>(length) * std::sin(angle));
        // The offset keeps the far end's x apart from the centre's near the default centre.
        const auto x2 = static_cast<float>(static_cast<double>(xe) + 0.00001);
        const auto y2 = static_cast<float>(static_cast<double>(ye) + 0.00001);
        report_fault_progress(progress, i, num_iterations);
        fault_walk(*hf, sx, sy, x2, y2, ridge_height, ridge_width, control());
    }
    platform::post_status_title("Smoothing...");
    smooth_unless_stopped(*hf, sx - peak_size, sy - peak_size, sx + peak_size, sy + peak_size, control());
    if (cancelled())
        return;
    progress = 1.0f;
}

int collagen_peak_builder::StatusPercent() const
{
    return platform::to_i32(progress);
}

const char *collagen_peak_builder::StatusText() const
{
    return progress < 100.0f ? "performing iterative mountain build" : "ready";
}

} // namespace terraintool
