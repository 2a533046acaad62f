#include "terrain/tools/rain_erode.h"

#include <optional>
#include <string>

#include "platform/conversions.h"
#include "platform/status_sink.h"
#include "platform/worker_pool.h"
#include "terrain/rain_sweep.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/run_guards.h"

namespace terraintool
{

const property_table<rain_erode> &rain_erode::properties()
{
    using tool = rain_erode;
    static const property_table<tool> table{
        {
            {"num-iterations", &tool::num_iterations, 15000},
            // Starts at 0.01, not at its default: a first apply without a set
            // runs with it, which scripts see, so it stays.
            {"slough", &tool::slough, 0.1f, 0.01f},
            {"slough-width", &tool::slough_width, 1.5f},
            {"schedule", &tool::schedule, sequential_schedule, {sequential_schedule, tiled_schedule}},
        },
        {
            slider_row(&tool::slough_width, 1, 3000, 0.01f),
            slider_row(&tool::slough, 1, 100, 0.01f),
            slider_row(&tool::num_iterations, 1, 50000),
        },
    };
    return table;
}

rain_erode::rain_erode()
{
    properties().create(*this);
}

void rain_erode::properties_changed()
{
    properties().read(*this);
}

const char *rain_erode::amount_property() const
{
    return properties().name_of(&rain_erode::slough);
}

void rain_erode::Run(terrainutil::heightfield *hf)
{
    if (num_iterations > 0 && !brush_ends(slough_width)) {
        refuse_run(script_name, brush_refusal(properties().name_of(&rain_erode::slough_width)));
        return;
    }
    if (num_iterations > 0 && refused_non_finite(script_name, amount_property(), slough))
        return;
    const bool tiled = schedule == tiled_schedule;
    if (num_iterations > 0 && !tiled && schedule != sequential_schedule) {
        refuse_run(script_name, std::string(properties().name_of(&rain_erode::schedule)) + " must be \"" +
                                    sequential_schedule + "\" or \"" + tiled_schedule + "\"");
        return;
    }
    post_run_opening("Simulating rain erosion...");
    // The sweeps' working copy of the map goes when the run ends, before the
    // history compares the terrain with what it kept.
    const struct scratch_release {
        ~scratch_release() { terrainutil::release_rain_sweep_scratch(); }
    } release_scratch;
    // A wide brush makes one sweep take seconds, so the sweep itself asks too,
    // once a column (of each tile when tiled).
    const auto stop = [this] { return cancelled(); };
    std::optional<platform::worker_pool> workers;
    if (tiled)
        workers.emplace();
    for (std::int32_t i = 0; i < num_iterations; ++i) {
        if (cancelled())
            return;
        progress = static_cast<float>(i) / static_cast<float>(num_iterations);
        platform::post_status_percent(progress);
        if (tiled)
            terrainutil::rain_erosion_sweep_tiled(*hf, slough, slough_width, *workers, stop);
        else
            terrainutil::rain_erosion_sweep(*hf, slough, slough_width, stop);
        iteration_ended(*hf);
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
