#include "terrain/tools/property_ranges.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>

#include "script/literal.h"
#include "terrain/tools/tool_kinds.h"

namespace terraintool
{

namespace
{

// A limit as the row means it: the floatifier as written (0.0001) times the
// slider's limit, so that 1000 steps of 0.0001 read 0.1 and not the float
// product 0.099999994, which the slider's rounding may fall short of.
float meant_limit(float floatifier, std::int32_t slider_limit)
{
    char text[64];
    *std::to_chars(text, text + sizeof text - 1, floatifier).ptr = '\0';
    return static_cast<float>(std::strtod(text, nullptr) * double(slider_limit));
}

} // namespace

std::string property_range(const tool_description &d, std::string_view property)
{
    for (const palette_row &row : d.palette) {
        if (row.kind == palette_row::point || row.property != property)
            continue;
        if (row.kind == palette_row::float_value)
            return "range " + terrainscript::literal(meant_limit(row.floatifier, row.min)) + " to " +
                   terrainscript::literal(meant_limit(row.floatifier, row.max));
        return "range " + terrainscript::literal(row.min) + " to " + terrainscript::literal(row.max);
    }
    for (const property_info &p : d.properties)
        if (p.name == property && !p.choices.empty())
            return "one of " + choices_text(p.choices);
    return {};
}

std::string property_range(std::string_view script_name, std::string_view property)
{
    const tool_kind *kind = kind_named(script_name);
    return kind ? property_range(kind->description(), property) : std::string();
}

std::string choices_text(const std::vector<const char *> &choices)
{
    std::string text;
    for (const char *c : choices)
        text += std::string(text.empty() ? "" : ", ") + "\"" + c + "\"";
    return text;
}

} // namespace terraintool
