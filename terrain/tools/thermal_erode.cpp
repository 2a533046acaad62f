/*
 * Lets steep ground slide over a number of iterations. The property table creates and reads the
 * parameters; Run checks them, turns the angle into a slope and hands the repeated step to
 * run_steps, which handles progress and cancelling.
 */
#include "terrain/tools/thermal_erode.h"

#include <cmath>

#include "platform/worker_pool.h"
#include "terrain/thermal_erosion.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/stepped_run.h"

namespace terraintool
{

const property_table<thermal_erode> &thermal_erode::properties()
{
    using tool = thermal_erode;
    // The float sliders count in hundredths: 1 to 8900 is 0.01 to 89 degrees, which ends at the
    // highest angle Run accepts.
    static const property_table<tool> table{
        {
            {"num-iterations", &tool::num_iterations, 60},
            {"talus-angle", &tool::talus_angle, 40.0f},
            {"rate", &tool::rate, 0.5f},
        },
        {
            slider_row(&tool::talus_angle, 1, 8900, 0.01f),
            slider_row(&tool::rate, 1, 100, 0.01f),
            slider_row(&tool::num_iterations, 1, 2000),
        },
    };
    return table;
}

thermal_erode::thermal_erode()
{
    properties().create(*this);
}

void thermal_erode::properties_changed()
{
    properties().read(*this);
}

const char *thermal_erode::amount_property() const
{
    return properties().name_of(&thermal_erode::rate);
}

void thermal_erode::Run(terrainutil::heightfield *hf)
{
    const std::string refusal =
        range_refusal(*this, {{&thermal_erode::talus_angle, 0.0f, 89.0f}, {&thermal_erode::rate, 0.0f, 1.0f}});
    // With no iterations the parameters are not used, so bad ones are no reason to refuse.
    if (num_iterations > 0 && !refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    // The tangent of the angle is the rise per unit of distance: 40 degrees gives about 0.84. The
    // limit of 89 keeps it near 57 at most.
    const auto slope = static_cast<float>(std::tan(double(talus_angle) * 0.017453292519943295));
    terrainutil::thermal_erosion erosion(slope, rate);
    // One pool serves all the steps, rather than one being set up for each.
    platform::worker_pool workers;
    run_steps(*this, "Sliding scree...", num_iterations, [&](std::int32_t) { erosion.step(*hf, workers); });
}

} // namespace terraintool
