#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace v_toolbar
{

// One property row of the palette, as its item is constructed.
struct property_row {
    enum kind_t { point, float_value, int_value };
    kind_t kind;
    std::string property; // for a point, the x property
    std::string property_y;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t step = 0;
    float floatifier = 0.0f;
};

// One tool of the palette with its rows, in the order they are listed.
struct tool_row {
    std::string label;
    std::string name;
    std::string icon_file;
    std::vector<property_row> properties;
};

// The seven tools in the palette's order.
const std::vector<tool_row> &palette_content();

} // namespace v_toolbar
