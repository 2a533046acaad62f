#include "terrain/tools/ridge_walk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "terrain/tools/run_guards.h"

namespace terraintool
{

namespace
{

// From here on k + 0.1, rounded to float, is k again: a longer walk never ends.
constexpr float longest_walk = 2097152.0f;

// Whether t, stepped by percent from 0, passes 1 before the step is lost.
bool seeds_pass_end(float percent)
{
    for (float t = 0.0f; t <= 1.0f;) {
        const float next = t + percent;
        if (next <= t)
            return false;
        t = next;
    }
    return true;
}

std::int64_t walk_steps(float length)
{
    std::int64_t steps = 0;
    for (float k = 0.0f; k < length; k = static_cast<float>(static_cast<double>(k) + 0.1))
        ++steps;
    return steps;
}

} // namespace

std::string ridge_refusal(const ridge_line &line, const ridge_names &names, float limit)
{
    const std::string percent = names.percent;
    const std::string length = names.length;
    // NaN is let through: t + NaN ends the run after the first walk.
    if (line.percent <= 0.0f)
        return percent + " must be greater than 0";
    if (!seeds_pass_end(line.percent))
        return percent + " is too small to reach the end of the segment";
    if (line.length > longest_walk)
        return length + " must be at most " + limit_text(longest_walk);
    // Without a step nothing is drawn or smoothed, whatever the coordinates.
    if (!(0.0f < line.length))
        return {};
    const std::pair<float, const char *> coordinates[] = {{line.start_x, names.start_x},
                                                          {line.start_y, names.start_y},
                                                          {line.end_x, names.end_x},
                                                          {line.end_y, names.end_y}};
    for (const auto &[value, name] : coordinates)
        if (!std::isfinite(value))
            return std::string(name) + " must be a finite number";
    // A step moves at most 1 on each axis and the brush grows by at most
    // 0.125 per step, so every square lies within this reach of the segment.
    const double reach = 1.0625 * static_cast<double>(walk_steps(line.length)) + 2.0;
    const auto inside = [&](float a, float b) {
        return std::min(a, b) - reach > -static_cast<double>(limit) &&
               std::max(a, b) + reach < static_cast<double>(limit);
    };
    const auto widened = [&](const char *from, const char *to) {
        return std::string(from) + " to " + to + ", widened by walks of this " + length + ", must lie within " +
               within_limits(limit);
    };
    if (!inside(line.start_x, line.end_x))
        return widened(names.start_x, names.end_x);
    if (!inside(line.start_y, line.end_y))
        return widened(names.start_y, names.end_y);
    return {};
}

} // namespace terraintool
