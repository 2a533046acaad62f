/*
 * Roughens an area by subdividing eight rectangles with random corners, then smooths it. Run
 * relies on refused() having checked both axes first: the whole-number width and height it accepts
 * become divisors of the corner draws, and the coordinates must stay within the limits of
 * subdivision and smoothing. Both stages work on the same heightfield, so each rectangle builds on
 * the ones before it. The settings come from the property table, with the far corner defaulting to
 * the map's own size.
 */
#include "terrain/tools/fractal_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/clock_seed.h"
#include "platform/conversions.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/stoppable_smooth.h"
#include "terrain/tools/subdivision.h"

namespace terraintool
{

const property_table<fractalizer> &fractalizer::properties()
{
    using tool = fractalizer;
    static const property_table<tool> table{
        {
            {"maximum-change", &tool::maximum_change, 50.0f},
            {"rate-of-change", &tool::rate_of_change, 0.2f},
            {"start-x", &tool::start_x, 0.0f},
            {"start-y", &tool::start_y, 0.0f},
            {"end-x", &tool::end_x, map_side::width},
            {"end-y", &tool::end_y, map_side::height},
        },
        {
            point_row(&tool::end_x, &tool::end_y),
            point_row(&tool::start_x, &tool::start_y),
            slider_row(&tool::maximum_change, 1, 50000, 0.01f),
            slider_row(&tool::rate_of_change, 1, 100, 0.01f),
        },
    };
    return table;
}

fractalizer::fractalizer()
{
    properties().create(*this);
}

void fractalizer::properties_changed()
{
    properties().read(*this);
}

const char *fractalizer::amount_property() const
{
    return properties().name_of(&fractalizer::maximum_change);
}

void fractalizer::fractilize(terrainutil::heightfield *hf, float x1, float y1, float x2, float y2, float change)
{
    // The qualified name reaches the free function, which this member of the same name would
    // otherwise hide. The member adds the rate of change and the control that can stop the work.
    terraintool::fractilize(*hf, x1, y1, x2, y2, change, rate_of_change, control());
}

namespace
{

// One axis of the area with its property names, so that a single check serves both x and y and
// still names the right property.
struct area_side {
    float start;
    float end;
    const char *start_name;
    const char *end_name;
};

// Why the rectangles or the smoothing along one side could not proceed, or empty.
std::string side_refusal(const area_side &side)
{
    const std::string start = side.start_name;
    const std::string end = side.end_name;
    if (!std::isfinite(side.start))
        return start + " must be a finite number";
    if (!std::isfinite(side.end))
        return end + " must be a finite number";
    // The 3 matches the margin Run adds around the area when it smooths. Change both together.
    if (!steps_of_one_end(side.start - 3.0f, side.end + 3.0f))
        return start + " - 3 to " + end + " + 3 must lie within " + within_limits(step_limit);
    // The width is the divisor of the draws.
    const std::int32_t width = platform::to_i32(side.end - side.start);
    // Ends less than 1 apart, such as 10 and 10.9, truncate to 0, and the remainder by 0 in Run
    // would be undefined.
    if (width == 0)
        return end + " - " + start + " must not truncate to 0";
    // The draws lie at or after the start, whatever the sign of the width.
    const float last = side.start + static_cast<float>(std::abs(std::int64_t{width}) - 1);
    // Start 100 and end 50 give a width of -50. The remainders then run from 0 to 49, so the last
    // possible corner is 100 + 49 = 149. The 64-bit abs also holds the magnitude of the lowest
    // 32-bit value.
    if (!(side.start >= -subdivision_limit && last <= subdivision_limit))
        return "the rectangles from " + start + " over " + end + " - " + start + " must lie within " +
               within_limits(subdivision_limit);
    return {};
}

} // namespace

// Reports the refusal itself, x before y and only the first one found, so the caller has nothing
// left to do but return.
bool fractalizer::refused() const
{
    const auto side_of = [this](float fractalizer::*start, float fractalizer::*end) {
        return area_side{this->*start, this->*end, properties().name_of(start), properties().name_of(end)};
    };
    for (const area_side &side :
         {side_of(&fractalizer::start_x, &fractalizer::end_x), side_of(&fractalizer::start_y, &fractalizer::end_y)}) {
        const std::string refusal = side_refusal(side);
        if (!refusal.empty()) {
            refuse_run(script_name, refusal);
            return true;
        }
    }
    return false;
}

void fractalizer::Run(terrainutil::heightfield *hf)
{
    if (refused())
        return;
    const float sx = start_x;
    const float sy = start_y;
    const float ex = end_x;
    const float ey = end_y;
    srandom(platform::clock_seed());
    // Neither can be 0 after refused(). They have to stay signed: an unsigned divisor would turn a
    // width of -50 into a huge one, and the draws would leave the checked range.
    const long wx = platform::to_i32(ex - sx);
    const long wy = platform::to_i32(ey - sy);
    for (int i = 0; i < 8; ++i) {
        if (cancelled())
            return;
        // Signed: random() is never negative, so every draw lies at or after the start.
        const float xa = sx + static_cast<float>(random() % wx);
        const float xb = sx + static_cast<float>(random() % wx);
        const float ya = sy + static_cast<float>(random() % wy);
        const float yb = sy + static_cast<float>(random() % wy);
        // The two draws on an axis come in either order, so they are sorted: 120 and 40 become a
        // rectangle from 40 to 120.
        fractilize(hf, std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb), maximum_change);
        iteration_ended(*hf);
    }
    // The second pass smooths the result of the first. Both get the control, so a stop request
    // reaches them without a check here.
    for (int pass = 0; pass < 2; ++pass)
        smooth_unless_stopped(*hf, sx - 3.0f, sy - 3.0f, ex + 3.0f, ey + 3.0f, control());
}

} // namespace terraintool
