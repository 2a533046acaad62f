#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "terrain/tools/tool_base.h"
#include "terrain/tools/tool_description.h"

namespace terraintool
{

// One kind of tool: its property table as the rest of the system sees it, how
// to make one (the fractalizer reads the map's size through hfMgr()), and the
// working values of one made so.
struct tool_kind {
    const tool_description &(*description)();
    std::unique_ptr<tool_base> (*make)();
    std::vector<field_value> (*values)(const tool_base &tool);
};

// The seven tools, then the erosion models added to them, in the order the
// working set registers them.
const std::vector<tool_kind> &tool_kinds();

// The description of the tool registered under `script_name`; throws
// std::out_of_range for a name that is none of them.
const tool_description &description_of(std::string_view script_name);
// The kind of the tool registered under `script_name`, or null.
const tool_kind *kind_named(std::string_view script_name);

} // namespace terraintool
