/*
 * Lowers terrain along walks that climb from seeds on a segment, moving after each stroke to the
 * point gethighestpoint picks. The static table supplies starting values and property names; Run
 * takes its values from the fields, so a changed property counts once properties_changed has
 * copied it.
 */
#include "terrain/tools/ridge_erode.h"

#include "terrain/tools/run_guards.h"

namespace terraintool
{

const property_table<erode> &erode::properties()
{
    using tool = erode;
    // The depth starts at 1 and the percent at 0.02, not at their defaults: a
    // first apply without a set runs with them, which scripts see, so they stay.
    static const property_table<tool> table{
        {
            {"erosion-length", &tool::erosion_length, 12.0f},
            {"erosion-width", &tool::erosion_width, 3.0f},
            {"erosion-depth", &tool::erosion_depth, 3.0f, 1.0f},
            {"start-x", &tool::start_x, 100.0f},
            {"start-y", &tool::start_y, 100.0f},
            {"end-x", &tool::end_x, 200.0f},
            {"end-y", &tool::end_y, 200.0f},
            {"erosion-percent", &tool::erosion_percent, 0.01f, 0.02f},
        },
        {
            point_row(&tool::end_x, &tool::end_y),
            point_row(&tool::start_x, &tool::start_y),
            slider_row(&tool::erosion_length, 1, 3000, 0.01f),
            slider_row(&tool::erosion_width, 1, 3000, 0.01f),
            slider_row(&tool::erosion_depth, 1, 1000, 0.01f),
            slider_row(&tool::erosion_percent, 1, 1000, 0.001f),
        },
    };
    return table;
}

erode::erode()
{
    // The float members have no initialisers, so this call is what gives them values.
    properties().create(*this);
}

void erode::properties_changed()
{
    properties().read(*this);
}

const char *erode::amount_property() const
{
    // Looked up by field, so the name follows the table; taking the field out of the table would
    // make this throw std::logic_error.
    return properties().name_of(&erode::erosion_depth);
}

void erode::Run(terrainutil::heightfield *hf)
{
    const ridge_line line{start_x, start_y, end_x, end_y, erosion_length, erosion_percent};
    const std::string refusal =
        ridge_refusal(line, ridge_names_in(properties(), &erode::erosion_length, &erode::erosion_percent), step_limit);
    if (!refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    // Skipped for a length that is 0, negative or NaN, where no stroke would use the depth.
    if (0.0f < erosion_length && refused_non_finite(script_name, amount_property(), erosion_depth))
        return;
    post_run_opening("Eroding ridge");
    const float depth = erosion_depth;
    // The percent spaces the seeds: the starting 0.02 gives about 50 walks, the default 0.01 about
    // 100. A run asked to stop returns from here with the strokes made so far still in hf.
    walk_ridges(
        *hf, line, control(), [&](platform::point p, float r) { hf->lower(p.x, p.y, depth, r); },
        [&](platform::point p) { return hf->gethighestpoint(p.x, p.y); });
}

} // namespace terraintool
