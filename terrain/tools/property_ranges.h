#pragma once

#include <string>
#include <string_view>

namespace terraintool
{

// The range a tool's numeric property is meant for, as its palette slider
// runs in property units ("range 0.01 to 30.0", "range 1 to 50000"); empty
// for a point's coordinates, and for what is not a tool's property.
std::string property_range(std::string_view script_name, std::string_view property);

} // namespace terraintool
