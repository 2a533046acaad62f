/*
 * Walks ridges between two points and roughens the ground under each step by subdivision.
 * walk_ridges owns the path and calls back twice into this code: once to change the terrain at a
 * point, once to look up the lowest point near it. The line's end points, length and percent are
 * checked against the subdivision limit before the walk begins. The control goes to both the walk
 * and the subdivision, so either can stop the run.
 */
#include "terrain/tools/fractal_deposit.h"

#include "terrain/tools/run_guards.h"
#include "terrain/tools/subdivision.h"

namespace terraintool
{

const property_table<fractal_deposit> &fractal_deposit::properties()
{
    using tool = fractal_deposit;
    // Length, width, depth and rate start at 12, 3, 0.05 and 0.1, not at their
    // defaults: a first apply without a set runs with them, which scripts see,
    // so they stay. The percent is read right after the depth.
    static const property_table<tool> table{
        {
            {"deposit-length", &tool::deposit_length, 15.0f, 12.0f},
            {"deposit-width", &tool::deposit_width, 20.0f, 3.0f},
            {"deposit-depth", &tool::deposit_depth, 1.5f, 0.05f},
            {"maximum-change", &tool::maximum_change, 50.0f},
            {"rate-of-change", &tool::rate_of_change, 0.9f, 0.1f},
            {"deposit-percent", &tool::deposit_percent, 0.02f},
            {"start-x", &tool::start_x, 100.0f},
            {"start-y", &tool::start_y, 100.0f},
            {"end-x", &tool::end_x, 200.0f},
            {"end-y", &tool::end_y, 200.0f},
        },
        {
            point_row(&tool::end_x, &tool::end_y),
            point_row(&tool::start_x, &tool::start_y),
            slider_row(&tool::maximum_change, 1, 50000, 0.01f),
            slider_row(&tool::rate_of_change, 1, 100, 0.01f),
            slider_row(&tool::deposit_length, 1, 3000, 0.01f),
            slider_row(&tool::deposit_width, 1, 3000, 0.01f),
            slider_row(&tool::deposit_depth, 1, 100, 0.01f),
            slider_row(&tool::deposit_percent, 1, 1000, 0.001f),
        },
        {&tool::deposit_length, &tool::deposit_width, &tool::deposit_depth, &tool::deposit_percent,
         &tool::maximum_change, &tool::rate_of_change, &tool::start_x, &tool::start_y, &tool::end_x, &tool::end_y},
    };
    return table;
}

// create() sets the starting values, which for four fields differ from the defaults in the table.
fractal_deposit::fractal_deposit()
{
    properties().create(*this);
}

void fractal_deposit::properties_changed()
{
    properties().read(*this);
}

const char *fractal_deposit::amount_property() const
{
    return properties().name_of(&fractal_deposit::maximum_change);
}

void fractal_deposit::fractilize(terrainutil::heightfield *hf, float x1, float y1, float x2, float y2, float change)
{
    // Calls the free function, not this member again. The walk varies only the square, while the
    // rate of change stays the same for the whole run.
    terraintool::fractilize(*hf, x1, y1, x2, y2, change, rate_of_change, control());
}

void fractal_deposit::Run(terrainutil::heightfield *hf)
{
    // The walk and its check share this one line, so what was checked is what gets walked.
    const ridge_line line{start_x, start_y, end_x, end_y, deposit_length, deposit_percent};
    // The squares under the brush are subdivided, so they must stay where the
    // subdivision still shrinks.
    const std::string refusal = ridge_refusal(
        line, ridge_names_in(properties(), &fractal_deposit::deposit_length, &fractal_deposit::deposit_percent),
        subdivision_limit);
    // Nothing has been posted or changed yet, so a refused run leaves the terrain as it was.
    if (!refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    post_run_opening("Depositing ridge");
    // Both callbacks use the live heightfield. The lowest point is therefore looked up on ground
    // that earlier steps have already reshaped, and changing the order of the steps would change
    // the path.
    walk_ridges(
        *hf, line, control(),
        [&](platform::point p, float r) {
            // r is the full side of the square, so half goes to each side of the point: r = 12 at
            // (100, 100) subdivides 94 to 106 on both axes.
            const float h = r * 0.5f;
            fractilize(hf, p.x - h, p.y - h, p.x + h, p.y + h, maximum_change);
        },
        [&](platform::point p) { return hf->getlowestpoint(p.x, p.y); });
}

} // namespace terraintool
