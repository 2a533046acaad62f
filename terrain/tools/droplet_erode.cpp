/*
 * Checks the erosion settings, packs them into one struct and hands the whole job to
 * roll_droplets, which works on the heightfield with a pool of workers. The fields come from the
 * property table, on construction and on each property change. Progress and cancelling both pass
 * through the one callback given to roll_droplets, so this code has no loop of its own.
 */
#include "terrain/tools/droplet_erode.h"

#include "platform/status_sink.h"
#include "platform/worker_pool.h"
#include "terrain/droplet_erosion.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/stepped_run.h"

namespace terraintool
{

const property_table<droplet_erode> &droplet_erode::properties()
{
    using tool = droplet_erode;
    static const property_table<tool> table{
        {
            {"num-droplets", &tool::num_droplets, 1000000},
            {"seed", &tool::seed, 0},
            {"lifetime", &tool::lifetime, 30},
            {"radius", &tool::radius, 3},
            {"inertia", &tool::inertia, 0.05f},
            {"capacity", &tool::capacity, 4.0f},
            {"erosion", &tool::erosion, 0.1f},
            {"deposition", &tool::deposition, 0.1f},
            {"evaporation", &tool::evaporation, 0.01f},
        },
        {
            slider_row(&tool::num_droplets, 1, 5000000),
            slider_row(&tool::lifetime, 1, terrainutil::max_droplet_lifetime),
            slider_row(&tool::radius, 1, terrainutil::max_droplet_radius),
            slider_row(&tool::inertia, 0, 100, 0.01f),
            slider_row(&tool::capacity, 1, 10000, 0.01f),
            slider_row(&tool::erosion, 1, 100, 0.01f),
            slider_row(&tool::deposition, 1, 100, 0.01f),
            slider_row(&tool::evaporation, 1, 1000, 0.001f),
        },
    };
    return table;
}

droplet_erode::droplet_erode()
{
    properties().create(*this);
}

void droplet_erode::properties_changed()
{
    properties().read(*this);
}

const char *droplet_erode::amount_property() const
{
    return properties().name_of(&droplet_erode::erosion);
}

void droplet_erode::Run(terrainutil::heightfield *hf)
{
    using tool = droplet_erode;
    // The upper ends for lifetime and radius are the constants the sliders use too, so any slider
    // position passes. The other ranges may be wider than their sliders, for values set by other
    // means.
    const std::string refusal = range_refusal(*this, {{&tool::lifetime, 1.0f, float(terrainutil::max_droplet_lifetime)},
                                                      {&tool::radius, 1.0f, float(terrainutil::max_droplet_radius)},
                                                      {&tool::inertia, 0.0f, 1.0f},
                                                      {&tool::capacity, 0.0f, 1000.0f},
                                                      {&tool::erosion, 0.0f, 1.0f},
                                                      {&tool::deposition, 0.0f, 1.0f},
                                                      {&tool::evaporation, 0.0f, 1.0f}});
    // Bad settings are refused only when there are droplets to use them. With none, the run posts
    // its opening line and leaves the terrain alone.
    if (num_droplets > 0 && !refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    post_run_opening("Rolling droplets...");
    // Must come before the cast to unsigned below: a count of -1 would turn into 2^64 - 1
    // droplets.
    if (num_droplets <= 0)
        return;
    // The values are matched by position, so their order has to follow the members of
    // droplet_settings. The seed keeps its bits in the cast: -1 becomes 4294967295.
    const terrainutil::droplet_settings settings{std::uint32_t(seed), lifetime,   radius, inertia, capacity, erosion,
                                                 deposition,          evaporation};
    const auto total = std::uint64_t(num_droplets);
    platform::worker_pool workers;
    platform::post_status_percent(0.0f);
    terrainutil::roll_droplets(*hf, settings, 0, total, workers, [&](std::uint64_t done) {
        if (cancelled())
            return false;
        // Progress is posted as a fraction: 250000 of 1000000 droplets gives 0.25. The report with
        // done equal to total posts nothing.
        if (done < total)
            platform::post_status_percent(float(done) / float(total));
        return true;
    });
}

} // namespace terraintool
