#include "terrain/tools/rain_erode.h"

#include "platform/conversions.h"
#include "platform/status_sink.h"
#include "terrain/rain_sweep.h"
#include "terrain/tools/run_guards.h"

namespace terraintool
{

rain_erode::rain_erode()
{
    create_int_property("num-iterations", 15000);
    create_float_property("slough", 0.1f);
    create_float_property("slough-width", 1.5f);
}

void rain_erode::properties_changed()
{
    get_int_property("num-iterations", &num_iterations);
    get_float_property("slough", &slough);
    get_float_property("slough-width", &slough_width);
}

void rain_erode::Run(terrainutil::heightfield *hf)
{
    if (num_iterations > 0 && !brush_ends(slough_width)) {
        refuse_run(script_name, "slough-width must be below 8388608");
        return;
    }
    post_run_opening("Simulating rain erosion...");
    // A wide brush makes one sweep take seconds, so the sweep itself asks too, once a column.
    const auto stop = [this] { return cancelled(); };
    for (std::int32_t i = 0; i < num_iterations; ++i) {
        if (cancelled())
            return;
        progress = static_cast<float>(i) / static_cast<float>(num_iterations);
        platform::post_status_percent(progress);
        terrainutil::rain_erosion_sweep(*hf, slough, slough_width, stop);
    }
    progress = 100.0f;
}

rain_erode::input_result rain_erode::Input(const platform::message &m)
{
    if (m.what == 0)
        progress = 0.0f;
    return {};
}

int rain_erode::StatusPercent() const
{
    return platform::to_i32(progress);
}

const char *rain_erode::StatusText() const
{
    return progress < 100.0f ? "it's raining it's pouring..." : "ready";
}

} // namespace terraintool
