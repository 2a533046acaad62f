#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

#include "terrain/tools/property_table.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/tool_base.h"

namespace terraintool
{

// The run of a tool that repeats one step: the two opening messages, then
// before step i of n a percent of i / n. Between steps it stops early once
// the run is cancelled.
void run_steps(const tool_base &tool, const char *title, std::int32_t steps,
               const std::function<void(std::int32_t)> &step);

// The range a property must lie in for a run to start.
template <class Tool> struct value_range {
    std::variant<float Tool::*, std::int32_t Tool::*> field;
    float lowest, highest;
};

// "<property> must be from <lowest> to <highest>" for the first field outside
// its range (NaN lies in none), or nothing when all are inside.
template <class Tool> std::string range_refusal(const Tool &tool, std::initializer_list<value_range<Tool>> ranges)
{
    for (const value_range<Tool> &r : ranges) {
        const float v = std::visit([&](auto field) { return static_cast<float>(tool.*field); }, r.field);
        if (!(v >= r.lowest && v <= r.highest))
            return std::string(std::visit([](auto field) { return Tool::properties().name_of(field); }, r.field)) +
                   " must be from " + limit_text(r.lowest) + " to " + limit_text(r.highest);
    }
    return {};
}

} // namespace terraintool
