/*
 * Reshapes the terrain with many calls of fault_walk, each between two random points, then smooths
 * the whole map once. A run passes the refusal checks before it touches the heights, and looks for
 * cancellation before each iteration and again after the smoothing.
 */
#include "terrain/tools/collagen_builder.h"

#include <cstdlib>

#include "platform/conversions.h"
#include "platform/status_sink.h"
#include "terrain/tools/fault_walk.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/stoppable_smooth.h"

namespace terraintool
{

const property_table<collagen_builder> &collagen_builder::properties()
{
    using tool = collagen_builder;
    // Built on the first call and shared by all instances. The refusals look property names up
    // here by member pointer, so a renamed property needs a change in this table alone.
    static const property_table<tool> table{
        {
            {"num-iterations", &tool::num_iterations, 1000},
            {"ridge-width", &tool::ridge_width, 4.0f},
            {"ridge-height", &tool::ridge_height, 0.25f},
        },
        {
            slider_row(&tool::ridge_width, 1, 3000, 0.01f),
            slider_row(&tool::ridge_height, -100, 100, 0.01f),
            slider_row(&tool::num_iterations, 1, 50000),
        },
    };
    return table;
}

collagen_builder::collagen_builder()
{
    properties().create(*this);
}

void collagen_builder::properties_changed()
{
    properties().read(*this);
}

const char *collagen_builder::amount_property() const
{
    return properties().name_of(&collagen_builder::ridge_height);
}

bool collagen_builder::refused() const
{
    // Without iterations no fault is walked, so neither the width nor the height can refuse the
    // run, which then only smooths.
    if (num_iterations > 0 && !brush_ends(ridge_width)) {
        refuse_run(script_name, brush_refusal(properties().name_of(&collagen_builder::ridge_width)));
        return true;
    }
    return num_iterations > 0 && refused_non_finite(script_name, amount_property(), ridge_height);
}

void collagen_builder::Run(terrainutil::heightfield *hf)
{
    if (refused())
        return;
    post_run_opening("Running collagen/faulting build tool");
    // Twice the map in each direction, so a ridge may wrap around it.
    const long span_x = 2L * hf->width();
    const long span_y = 2L * hf->height();
    for (std::int32_t i = 0; i < num_iterations; ++i) {
        // Stopping here also skips the smoothing below.
        if (cancelled())
            return;
        // Coordinates are whole numbers: a map 512 wide gives 0 to 1023. The four draws are
        // separate statements because C++ leaves the evaluation order of call arguments open, and
        // the same random sequence could then give different points.
        const float x1 = static_cast<float>(random() % span_x);
        const float y1 = static_cast<float>(random() % span_y);
        const float x2 = static_cast<float>(random() % span_x);
        const float y2 = static_cast<float>(random() % span_y);
        report_fault_progress(progress, i, num_iterations);
        fault_walk(*hf, x1, y1, x2, y2, ridge_height, ridge_width, control());
        iteration_ended(*hf);
    }
    smooth_unless_stopped(*hf, 0.0f, 0.0f, static_cast<float>(hf->width()), static_cast<float>(hf->height()),
                          control());
    if (cancelled())
        return;
    progress = 1.0f;
}

int collagen_builder::StatusPercent() const
{
    return platform::to_i32(progress);
}

const char *collagen_builder::StatusText() const
{
    return progress < 100.0f ? "performing iterative landscape build" : "ready";
}

} // namespace terraintool
