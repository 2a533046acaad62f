/*
 * Ties a tool's member fields to named script properties through member pointers, so that one
 * table drives creating, reading and listing them and describing the palette. The constructor
 * checks the rows against each other and derives a tool_description that no longer depends on the
 * tool's type. After that the table is constant, and create, read and values visit the member
 * pointer's variant to pick the call that fits the field's type. create has to run before a tool's
 * fields are used, since it gives them their first values.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "terrain/tools/tool_description.h"

namespace terraintool
{

// For a value that is a side of the map the tool is built on.
enum class map_side { width, height };

// That side of hfMgr()'s heightfield, which must exist.
float map_size(map_side side);

// One property of a tool: {name, field, default} or, where the field starts
// at another value than the default, {name, field, default, start}.
template <class Tool> struct tool_property {
    using field_type = std::variant<float Tool::*, std::int32_t Tool::*, std::string Tool::*, bool Tool::*>;
    using value_type = std::variant<float, std::int32_t, map_side, const char *, bool>;

    // The field starts at its default. The member pointer's type picks the overload, so the value
    // is converted to the field's own type before it is stored.
    tool_property(const char *name, float Tool::*field, float value) : tool_property(name, field, value, value) {}
    tool_property(const char *name, float Tool::*field, float value, float start)
        : name(name), field(field), default_value(value), start_value(start)
    {
    }
    // Stores the side and not its length, so the table can be built before a map exists and create
    // asks for the size each time it runs.
    tool_property(const char *name, float Tool::*field, map_side side)
        : name(name), field(field), default_value(side), start_value(side)
    {
    }
    tool_property(const char *name, std::int32_t Tool::*field, std::int32_t value)
        : name(name), field(field), default_value(value), start_value(value)
    {
    }
    tool_property(const char *name, std::string Tool::*field, const char *value, std::vector<const char *> choices = {})
        : name(name), field(field), default_value(value), start_value(value), choices(std::move(choices))
    {
    }
    tool_property(const char *name, bool Tool::*field, bool value)
        : name(name), field(field), default_value(value), start_value(value)
    {
    }

    // Kept as the pointer it was given, so the text must outlive the table; string literals do.
    const char *name;
    field_type field;
    value_type default_value;
    value_type start_value;
    std::vector<const char *> choices; // for a string with fixed values
};

// A palette row before its fields are turned into property names.
template <class Tool> struct palette_entry {
    typename tool_property<Tool>::field_type field;
    float Tool::*field_y; // set for a point
    // Slider positions, not property values, in a float row: the value is the position times
    // floatifier, so 1 to 3000 at 0.01 covers 0.01 to 30. An integer row's limits are the values
    // themselves.
    std::int32_t min;
    std::int32_t max;
    float floatifier;
};

// x goes in the field that every row has; a non-null field_y is what row_of tells a point by.
template <class Tool> palette_entry<Tool> point_row(float Tool::*x, float Tool::*y)
{
    return {x, y, 0, 0, 0.0f};
}

template <class Tool>
palette_entry<Tool> slider_row(float Tool::*field, std::int32_t min, std::int32_t max, float floatifier)
{
    return {field, nullptr, min, max, floatifier};
}

template <class Tool> palette_entry<Tool> slider_row(std::int32_t Tool::*field, std::int32_t min, std::int32_t max)
{
    return {field, nullptr, min, max, 0.0f};
}

// Everything about a tool's properties, in one place: the properties in the
// order they are created, the palette's rows, and the order properties_changed
// reads them in when that differs from the first.
template <class Tool> class property_table
{
  public:
    using field_type = typename tool_property<Tool>::field_type;

    // Throws std::logic_error when a palette row or the read order does not fit the properties, so
    // a wrong table fails as it is built and not at a later read.
    property_table(std::vector<tool_property<Tool>> properties, const std::vector<palette_entry<Tool>> &palette,
                   std::vector<field_type> read_order = {})
        : properties_(std::move(properties)), read_order_(std::move(read_order))
    {
        std::vector<field_type> fields;
        for (const auto &p : properties_)
            fields.push_back(p.field);
        if (read_order_.empty())
            read_order_ = fields;
        description_.script_name = Tool::script_name;
        for (const auto &p : properties_)
            description_.properties.push_back({p.name, type_of(p.field), p.choices});
        for (const auto &entry : palette)
            description_.palette.push_back(row_of(entry));
        // Lengths are compared too, so for fields a, b, c both the order a, b and the order a, a,
        // b are rejected; either would leave c unread.
        if (!std::is_permutation(read_order_.begin(), read_order_.end(), fields.begin(), fields.end()))
            throw std::logic_error(std::string(Tool::script_name) + ": the read order must list every field once");
    }

    // Gives every field its starting value and creates every property with its default.
    void create(Tool &tool) const
    {
        for (const auto &p : properties_)
            std::visit(
                [&](auto field) {
                    using value = std::remove_reference_t<decltype(tool.*field)>;
                    // A row {name, field, 3.0f, 1.0f} leaves the field at 1 while the property is
                    // created with 3; the field takes the property's value at the next read that
                    // finds it.
                    tool.*field = resolved<value>(p.start_value);
                    if constexpr (std::is_same_v<value, float>)
                        tool.create_float_property(p.name, resolved<value>(p.default_value));
                    else if constexpr (std::is_same_v<value, std::string>)
                        tool.create_string_property(p.name, resolved<value>(p.default_value));
                    else if constexpr (std::is_same_v<value, bool>)
                        tool.create_bool_property(p.name, resolved<value>(p.default_value));
                    else
                        tool.create_int_property(p.name, resolved<value>(p.default_value));
                },
                p.field);
    }

    // Copies every property into its field; a missing one leaves its field alone.
    void read(Tool &tool) const
    {
        for (const field_type &f : read_order_)
            std::visit(
                [&](auto field) {
                    if constexpr (std::is_same_v<decltype(field), float Tool::*>)
                        tool.get_float_property(name_of(f), &(tool.*field));
                    else if constexpr (std::is_same_v<decltype(field), std::string Tool::*>)
                        tool.get_string_property(name_of(f), &(tool.*field));
                    else if constexpr (std::is_same_v<decltype(field), bool Tool::*>)
                        tool.get_bool_property(name_of(f), &(tool.*field));
                    else
                        tool.get_int_property(name_of(f), &(tool.*field));
                },
                f);
    }

    // Every field's value under its property's name, in creation order.
    std::vector<field_value> values(const Tool &tool) const
    {
        std::vector<field_value> out;
        for (const auto &p : properties_)
            std::visit(
                [&](auto field) {
                    using value = std::remove_cvref_t<decltype(tool.*field)>;
                    // The tool is const here, so the type of tool.*field carries a const and a
                    // reference; both are stripped for the tag to name the plain field type.
                    out.emplace_back(p.name, std::in_place_type<value>, tool.*field);
                },
                p.field);
        return out;
    }

    const char *name_of(field_type field) const
    {
        // Two variants are equal only when both the field type and the member agree. Should two
        // properties share a field, the first in creation order gives the name.
        for (const auto &p : properties_)
            if (p.field == field)
                return p.name;
        throw std::logic_error(std::string(Tool::script_name) + ": a field without a property");
    }

    // The reference is good for as long as the table lives; the tools keep theirs in a
    // function-local static.
    const tool_description &description() const { return description_; }

  private:
    template <class T> static T resolved(const typename tool_property<Tool>::value_type &value)
    {
        // String and bool are settled at compile time, so the cast of a side's length is compiled
        // for numbers only. The constructors of tool_property store a value that matches the
        // field; a mismatch would make std::get throw std::bad_variant_access.
        if constexpr (std::is_same_v<T, std::string>)
            return std::get<const char *>(value);
        else if constexpr (std::is_same_v<T, bool>)
            return std::get<bool>(value);
        else if (const map_side *side = std::get_if<map_side>(&value))
            return static_cast<T>(map_size(*side));
        else
            return std::get<T>(value);
    }

    static property_type type_of(field_type field)
    {
        return std::holds_alternative<float Tool::*>(field)         ? property_type::float_value
               : std::holds_alternative<std::string Tool::*>(field) ? property_type::string_value
               : std::holds_alternative<bool Tool::*>(field)        ? property_type::bool_value
                                                                    : property_type::int_value;
    }

    palette_row row_of(const palette_entry<Tool> &entry) const
    {
        const char *name = name_of(entry.field);
        if (type_of(entry.field) == property_type::string_value)
            throw std::logic_error(std::string(Tool::script_name) + ": the palette has no row for a string");
        if (entry.field_y)
            return {palette_row::point, name, name_of(entry.field_y), 0, 0, 0, 0.0f};
        const auto kind =
            type_of(entry.field) == property_type::float_value ? palette_row::float_value : palette_row::int_value;
        return {kind, name, nullptr, entry.min, entry.max, 1, entry.floatifier};
    }

    std::vector<tool_property<Tool>> properties_;
    // Holds each field exactly once, in creation order when no other order was given.
    std::vector<field_type> read_order_;
    tool_description description_;
};

} // namespace terraintool
