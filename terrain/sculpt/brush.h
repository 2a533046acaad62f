#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "script/script_object.h"
#include "terrain/heightfield.h"
#include "terrain/sculpt/dab.h"
#include "terrain/tools/property_table.h"

namespace terrainutil
{

// "brush": how a stroke shapes the terrain. A stroke dabs it along a
// polyline, one dab every spacing * radius.
class brush : public terrainscript::script_object
{
  public:
    static constexpr const char *script_name = "brush";
    // Beyond these a stroke is refused: a wider dab wraps onto itself, and
    // more dabs are not a stroke anyone paints.
    static constexpr float largest_radius = 1024.0f;
    static constexpr double most_dabs = 1000000.0;
    // Stroke points beyond this are refused: whole numbers stay exact floats.
    static constexpr float coordinate_limit = 8388608.0f;

    brush();
    static const terraintool::property_table<brush> &properties();

    void properties_changed() override;

    // Why a stroke along `points` cannot run with the current properties, or
    // empty when it can.
    std::string refusal(const std::vector<platform::point> &points) const;
    // The dab with the current properties, flattening towards `flatten_to`.
    dab_settings dab(float flatten_to) const;
    // The distance between dabs, in samples.
    double step() const { return double(spacing) * double(radius); }

    // Dabs along `points` on hf; `stop` is asked before each dab. The stroke
    // must not be refused.
    void stroke(heightfield &hf, const std::vector<platform::point> &points, const std::function<bool()> &stop) const;

    std::string mode;
    float radius;
    float strength;
    float spacing;
    float hardness;
};

// The mode a brush's "mode" names, or false for none.
bool mode_of(const std::string &name, brush_mode &mode);

} // namespace terrainutil
