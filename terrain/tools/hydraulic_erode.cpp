/*
 * Erodes the terrain in repeated steps of a water model. The settings come from the property table
 * and are range-checked before the model is built at the size of the map. That one model lasts for
 * the whole run, since it carries material from step to step, and settle() has to follow the last
 * step to put it back into the heights.
 */
#include "terrain/tools/hydraulic_erode.h"

#include "platform/worker_pool.h"
#include "terrain/hydraulic_erosion.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/stepped_run.h"

namespace terraintool
{

const property_table<hydraulic_erode> &hydraulic_erode::properties()
{
    using tool = hydraulic_erode;
    // A slider has whole-number ends and a scale: rain's 1 to 1000 at 0.0001 spans 0.0001 to 0.1,
    // less than the 0 to 1 that Run accepts.
    static const property_table<tool> table{
        {
            {"num-iterations", &tool::num_iterations, 400},
            {"rain", &tool::rain, 0.01f},
            {"evaporation", &tool::evaporation, 0.02f},
            {"capacity", &tool::capacity, 3.0f},
            {"erosion", &tool::erosion, 0.1f},
            {"deposition", &tool::deposition, 0.3f},
        },
        {
            slider_row(&tool::rain, 1, 1000, 0.0001f),
            slider_row(&tool::evaporation, 1, 1000, 0.001f),
            slider_row(&tool::capacity, 1, 10000, 0.01f),
            slider_row(&tool::erosion, 1, 100, 0.01f),
            slider_row(&tool::deposition, 1, 100, 0.01f),
            slider_row(&tool::num_iterations, 1, 5000),
        },
    };
    return table;
}

hydraulic_erode::hydraulic_erode()
{
    properties().create(*this);
}

void hydraulic_erode::properties_changed()
{
    properties().read(*this);
}

const char *hydraulic_erode::amount_property() const
{
    return properties().name_of(&hydraulic_erode::erosion);
}

void hydraulic_erode::Run(terrainutil::heightfield *hf)
{
    using tool = hydraulic_erode;
    const std::string refusal = range_refusal(*this, {{&tool::rain, 0.0f, 1.0f},
                                                      {&tool::evaporation, 0.0f, 1.0f},
                                                      {&tool::capacity, 0.0f, 1000.0f},
                                                      {&tool::erosion, 0.0f, 1.0f},
                                                      {&tool::deposition, 0.0f, 1.0f}});
    // Settings out of range are refused only if there are iterations to run.
    if (num_iterations > 0 && !refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    // The settings are matched by position, so keep this order in step with the model's own.
    terrainutil::hydraulic_erosion model(hf->width(), hf->height(), {rain, evaporation, capacity, erosion, deposition});
    platform::worker_pool workers;
    // Steps are all alike, so the index goes unused. The model stays outside the callback because
    // a fresh one each time would lose what the last step carried.
    run_steps(*this, "Running water erosion...", num_iterations, [&](std::int32_t) { model.step(*hf, workers); });
    // Also after a cancel: nothing carried is lost.
    model.settle(*hf);
}

} // namespace terraintool
