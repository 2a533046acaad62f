#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terrain/tools/tool_description.h"

namespace terraintool
{

// What a numeric property is meant for, as its palette slider runs in
// property units ("range 0.01 to 30.0", "range 1 to 50000"), or the values a
// string with fixed values takes ("one of \"sequential\", \"tiled\""); empty
// for a point's coordinates, and for what is not a property of `d`.
std::string property_range(const tool_description &d, std::string_view property);
// The same for the tool registered under `script_name`; empty for what is
// not one.
std::string property_range(std::string_view script_name, std::string_view property);

// The values, each in quotes, one after the other: "\"none\", \"painted\"".
std::string choices_text(const std::vector<const char *> &choices);

} // namespace terraintool
