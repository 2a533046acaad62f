#include "terrain/tools/property_ranges.h"

#include "script/literal.h"
#include "terrain/tools/tool_kinds.h"

namespace terraintool
{

std::string property_range(std::string_view script_name, std::string_view property)
{
    for (const tool_kind &kind : tool_kinds()) {
        const tool_description &d = kind.description();
        if (d.script_name != script_name)
            continue;
        for (const palette_row &row : d.palette) {
            if (row.kind == palette_row::point || row.property != property)
                continue;
            // As the slider writes them: floatifier times the slider's limits.
            if (row.kind == palette_row::float_value)
                return "range " + terrainscript::literal(row.floatifier * float(row.min)) + " to " +
                       terrainscript::literal(row.floatifier * float(row.max));
            return "range " + terrainscript::literal(row.min) + " to " + terrainscript::literal(row.max);
        }
    }
    return {};
}

} // namespace terraintool
