/*
 * Builds a mountain from straight ridges that all start at one centre and run out at random angles
 * and lengths. The property table fills the fields on construction and again whenever properties
 * change. Run first asks refusal() about those values, since the random draws and the walks rely
 * on the limits it checks, then strokes ridge after ridge and smooths the square they lie in. A
 * cancel ends the run early and leaves progress where it was.
 */
#include "terrain/tools/collagen_peak_builder.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/clock_seed.h"
#include "platform/conversions.h"
#include "platform/status_sink.h"
#include "terrain/tools/fault_walk.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/stoppable_smooth.h"

namespace terraintool
{

const property_table<collagen_peak_builder> &collagen_peak_builder::properties()
{
    using tool = collagen_peak_builder;
    static const property_table<tool> table{
        {
            {"num-iterations", &tool::num_iterations, 1000},
            {"ridge-width", &tool::ridge_width, 8.0f},
            {"ridge-height", &tool::ridge_height, 0.25f},
            {"peak-size", &tool::peak_size, 50.0f},
            {"start-x", &tool::start_x, 100.0f},
            {"start-y", &tool::start_y, 100.0f},
        },
        {
            point_row(&tool::start_x, &tool::start_y),
            slider_row(&tool::peak_size, 500, 30000, 0.01f),
            slider_row(&tool::ridge_width, 1, 3000, 0.01f),
            slider_row(&tool::ridge_height, -100, 100, 0.01f),
            slider_row(&tool::num_iterations, 1, 50000),
        },
    };
    return table;
}

collagen_peak_builder::collagen_peak_builder()
{
    properties().create(*this);
}

void collagen_peak_builder::properties_changed()
{
    properties().read(*this);
}

const char *collagen_peak_builder::amount_property() const
{
    return properties().name_of(&collagen_peak_builder::ridge_height);
}

std::string collagen_peak_builder::refusal() const
{
    using tool = collagen_peak_builder;
    // Takes the names from the table, so a refusal uses the same words as the script's properties.
    const auto name = [](auto field) { return std::string(properties().name_of(field)); };
    const std::string size = name(&tool::peak_size);
    // Below 1 the length draw has no range.
    if (!(peak_size >= 1.0f))
        return size + " must be at least 1";
    const std::pair<float, float tool::*> centre_sides[] = {{start_x, &tool::start_x}, {start_y, &tool::start_y}};
    for (const auto &[centre, field] : centre_sides)
        if (!std::isfinite(centre))
            return name(field) + " must be a finite number";
    // Every ridge stays inside the smoothed square, so this also keeps the
    // walks' steps exact, and it rules out a peak-size whose low 32 bits are 0.
    for (const auto &[centre, field] : centre_sides)
        if (!steps_of_one_end(centre - peak_size, centre + peak_size))
            return name(field) + " - " + size + " to " + name(field) + " + " + size + " must lie within " +
                   within_limits(step_limit);
    // Width and height matter only to ridges. With num_iterations at 0 or less the run still
    // smooths the square, so bad brush values don't refuse it.
    if (num_iterations > 0 && !brush_ends(ridge_width))
        return brush_refusal(properties().name_of(&tool::ridge_width));
    if (num_iterations > 0 && !std::isfinite(ridge_height))
        return finite_refusal(amount_property());
    return {};
}

void collagen_peak_builder::Run(terrainutil::heightfield *hf)
{
    if (const std::string reason = refusal(); !reason.empty()) {
        refuse_run(script_name, reason);
        return;
    }
    const float sx = start_x;
    const float sy = start_y;
    post_run_opening("Running collagen/faulting peak build tool");
    // random() draws from state shared by the whole process, so it is seeded before the first draw
    // of the run.
    srandom(platform::clock_seed());
    for (std::int32_t i = 0; i < num_iterations; ++i) {
        if (cancelled())
            return;
        const long degrees = random() % 360;
        // The remainder stays below the whole part of peak-size: at 50 the lengths run from 0 to
        // 49, which keeps the far end inside the smoothed square. The divisor can't be 0, because
        // refusal() has turned such sizes away.
        const auto length =
            static_cast<unsigned long>(random()) % static_cast<std::uint32_t>(platform::to_i32(peak_size));
        // The factor is pi / 180, as cos and sin take radians: 90 degrees becomes about 1.5708.
        const double angle = static_cast<double>(degrees) * 0.017453292519943295;
        const auto xe = static_cast<float>(static_cast<double>(sx) + static_cast<double>(length) * std::cos(angle));
        const auto ye = static_cast<float>(static_cast<double>(sy) + static_cast<double>(length) * std::sin(angle));
        // The offset keeps the far end's x apart from the centre's near the default centre.
        const auto x2 = static_cast<float>(static_cast<double>(xe) + 0.00001);
        const auto y2 = static_cast<float>(static_cast<double>(ye) + 0.00001);
        report_fault_progress(progress, i, num_iterations);
        // A length of 0 still leaves one stroke at the default centre. There x2 rounds to about
        // 100.0000076, so the walk starts left of its end, strokes at 100 and steps past it.
        fault_walk(*hf, sx, sy, x2, y2, ridge_height, ridge_width, control());
        iteration_ended(*hf);
    }
    platform::post_status_title("Smoothing...");
    // With the defaults this covers 50 to 150 on both axes. It also runs when no ridge was laid.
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
