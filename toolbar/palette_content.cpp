/*
 * Builds the fixed table of palette rows, each joining a label and an icon path to the script name
 * and property rows from the object's own description. Tools are looked up by script name, while
 * the sculpt brush and mask hand over their descriptions directly; both ways end in the same
 * listed function.
 */
#include "toolbar/palette_content.h"

#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/mask.h"
#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/collagen_peak_builder.h"
#include "terrain/tools/droplet_erode.h"
#include "terrain/tools/fractal_builder.h"
#include "terrain/tools/fractal_deposit.h"
#include "terrain/tools/hydraulic_erode.h"
#include "terrain/tools/rain_erode.h"
#include "terrain/tools/ridge_deposit.h"
#include "terrain/tools/ridge_erode.h"
#include "terrain/tools/thermal_erode.h"
#include "terrain/tools/tool_kinds.h"

namespace v_toolbar
{

namespace
{

// Used by the peak builder's row alone; the other eleven rows take the shared icon.
constexpr const char *own_icon = "./images/cf-peak-builder.png";
constexpr const char *shared_icon = "./images/cf-builder.png";

// The rows come from the object's own property table.
tool_row listed(const char *label, const terraintool::tool_description &d, const char *icon)
{
    return {label, d.script_name, icon, d.palette};
}

tool_row listed(const char *label, const char *script_name, const char *icon)
{
    // The description passed as second argument selects the overload above, so this does not call
    // itself.
    return listed(label, terraintool::description_of(script_name), icon);
}

} // namespace

const std::vector<tool_row> &palette_content()
{
    using namespace terraintool;
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The order written here is the order of the rows.
    static const std::vector<tool_row> content{
        listed("collagen/faulting (peak)", collagen_peak_builder::script_name, own_icon),
        listed("collagen/faulting (global)", collagen_builder::script_name, shared_icon),
        listed("ridge erode", erode::script_name, shared_icon),
        listed("ridge deposit", deposit::script_name, shared_icon),
        listed("rain erode (global)", rain_erode::script_name, shared_icon),
        listed("fractal landscape generation", fractalizer::script_name, shared_icon),
        listed("fractal ridge deposit", fractal_deposit::script_name, shared_icon),
        listed("hydraulic erode (global)", hydraulic_erode::script_name, shared_icon),
        listed("thermal erode (global)", thermal_erode::script_name, shared_icon),
        listed("droplet erode (global)", droplet_erode::script_name, shared_icon),
        listed("sculpt brush", terrainutil::brush::properties().description(), shared_icon),
        listed("sculpt mask", terrainutil::mask::properties().description(), shared_icon),
    };
    return content;
}

} // namespace v_toolbar
