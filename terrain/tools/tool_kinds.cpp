/*
 * The list of tool types, and lookup in it by script name. Each entry is three functions generated
 * from the tool's class, so that callers can describe a tool, make one and read its working values
 * without knowing that class.
 */
#include "terrain/tools/tool_kinds.h"

#include <stdexcept>
#include <string>

#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/collagen_peak_builder.h"
#include "terrain/tools/droplet_erode.h"
#include "terrain/tools/fractal_builder.h"
#include "terrain/tools/fractal_deposit.h"
#include "terrain/tools/hydraulic_erode.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/rain_erode.h"
#include "terrain/tools/ridge_deposit.h"
#include "terrain/tools/ridge_erode.h"
#include "terrain/tools/thermal_erode.h"

namespace terraintool
{

namespace
{

// The lambdas capture nothing and so convert to plain function pointers; no tool is made until
// make is called. values casts without a check, so it must be given a tool of this same kind, or
// the behaviour is undefined.
template <class Tool> tool_kind kind_of()
{
    return {[]() -> const tool_description & { return Tool::properties().description(); },
            []() -> std::unique_ptr<tool_base> { return std::make_unique<Tool>(); },
            [](const tool_base &tool) { return Tool::properties().values(static_cast<const Tool &>(tool)); }};
}

} // namespace

const std::vector<tool_kind> &tool_kinds()
{
    // Built on the first call and not changed afterwards, so the pointers kind_named returns stay
    // valid.
    static const std::vector<tool_kind> kinds{
        kind_of<collagen_builder>(),
        kind_of<collagen_peak_builder>(),
        kind_of<erode>(),
        kind_of<deposit>(),
        kind_of<rain_erode>(),
        kind_of<fractalizer>(),
        kind_of<fractal_deposit>(),
        // Beyond the seven: erosion models that run on every core.
        kind_of<hydraulic_erode>(),
        kind_of<thermal_erode>(),
        kind_of<droplet_erode>(),
    };
    return kinds;
}

const tool_kind *kind_named(std::string_view script_name)
{
    // Compares the text, not the pointers, and case counts.
    for (const tool_kind &kind : tool_kinds())
        if (kind.description().script_name == script_name)
            return &kind;
    return nullptr;
}

const tool_description &description_of(std::string_view script_name)
{
    // For callers that expect the name to exist; kind_named is the one to ask when it may not.
    if (const tool_kind *kind = kind_named(script_name))
        return kind->description();
    throw std::out_of_range("no tool \"" + std::string(script_name) + "\"");
}

} // namespace terraintool
