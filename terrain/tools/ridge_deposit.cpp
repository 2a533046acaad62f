/*
 * Raises terrain along walks that start from seeds on a segment, moving after each stroke to the
 * point getlowestpoint picks. The property table fills the fields at construction and refreshes
 * them when properties change; Run checks them, then hands walk_ridges the stroke and the step.
 */
#include "terrain/tools/ridge_deposit.h"

#include "terrain/tools/run_guards.h"

namespace terraintool
{

const property_table<deposit> &deposit::properties()
{
    using tool = deposit;
    // The depth starts at 1, not at its default: a first apply without a set
    // runs with it, which scripts see, so it stays.
    static const property_table<tool> table{
        {
            {"deposit-length", &tool::deposit_length, 12.0f},
            {"deposit-width", &tool::deposit_width, 3.0f},
            {"deposit-depth", &tool::deposit_depth, 3.0f, 1.0f},
            {"start-x", &tool::start_x, 100.0f},
            {"start-y", &tool::start_y, 100.0f},
            {"end-x", &tool::end_x, 200.0f},
            {"end-y", &tool::end_y, 200.0f},
            {"deposit-percent", &tool::deposit_percent, 0.01f},
        },
        {
            point_row(&tool::end_x, &tool::end_y),
            point_row(&tool::start_x, &tool::start_y),
            slider_row(&tool::deposit_length, 1, 3000, 0.01f),
            slider_row(&tool::deposit_width, 1, 3000, 0.01f),
            slider_row(&tool::deposit_depth, 1, 1000, 0.01f),
            slider_row(&tool::deposit_percent, 1, 1000, 0.001f),
        },
    };
    return table;
}

deposit::deposit()
{
    properties().create(*this);
}

void deposit::properties_changed()
{
    properties().read(*this);
}

const char *deposit::amount_property() const
{
    return properties().name_of(&deposit::deposit_depth);
}

void deposit::Run(terrainutil::heightfield *hf)
{
    const ridge_line line{start_x, start_y, end_x, end_y, deposit_length, deposit_percent};
    // Has to come before the walks: it turns down values that would keep their loops from ending
    // or carry them past step_limit. A length of 12 gives about 120 steps, so the segment needs
    // roughly 130 of room on each side.
    const std::string refusal = ridge_refusal(
        line, ridge_names_in(properties(), &deposit::deposit_length, &deposit::deposit_percent), step_limit);
    if (!refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    // With no positive length there is no stroke, so the depth is not looked at.
    if (0.0f < deposit_length && refused_non_finite(script_name, amount_property(), deposit_depth))
        return;
    post_run_opening("Depositing ridge");
    const float depth = deposit_depth;
    // Only the brush size r changes along a walk, growing from 1 by 0.1 a step; the depth stays
    // fixed.
    walk_ridges(
        *hf, line, control(), [&](platform::point p, float r) { hf->raise(p.x, p.y, depth, r); },
        [&](platform::point p) { return hf->getlowestpoint(p.x, p.y); });
}

} // namespace terraintool
