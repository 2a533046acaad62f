#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace terraintool
{

enum class property_type { int_value, float_value, string_value, bool_value };

struct property_info {
    const char *name;
    property_type type;
    std::vector<const char *> choices; // the values a string takes; empty: any
};

// A tool's working value of one property: what its next run uses, which is
// not the property's value until a write has copied the properties in.
struct field_value {
    template <class Value, class Field>
    field_value(const char *property, std::in_place_type_t<Value> type, const Field &field)
        : property(property), value(type, field)
    {
    }

    const char *property;
    std::variant<float, std::int32_t, std::string, bool> value;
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
