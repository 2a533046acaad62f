#pragma once

#include <cstdint>
#include <vector>

namespace terraintool
{

enum class property_type { int_value, float_value, string_value, bool_value };

struct property_info {
    const char *name;
    property_type type;
};

// One row of the tool's palette: a point set by a click on the terrain, or a
// number edited with a slider whose units are `floatifier` property units
// (int rows: one each).
struct palette_row {
    enum kind_t { point, float_value, int_value };
    kind_t kind;
    const char *property; // for a point, the x property
    const char *property_y;
    std::int32_t min;
    std::int32_t max;
    std::int32_t step;
    float floatifier;
};

// A tool's property table as the rest of the system sees it.
struct tool_description {
    const char *script_name;
    std::vector<property_info> properties; // in the order they are created
    std::vector<palette_row> palette;      // top to bottom
};

} // namespace terraintool
