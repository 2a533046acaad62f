#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "terrain/heightfield.h"
#include "terrain/sculpt/brush.h"

namespace v_gui
{

// A stroke being dragged in the view: its points in samples and its preview,
// dabbed onto a copy of the heights as the pointer moves. The terrain itself
// changes only when the finished stroke runs as a line.
class sculpt_stroke
{
  public:
    // Copies the brush's current properties (through its guarded tables).
    sculpt_stroke(terrainscript::script_object &brush, platform::point start, terrainutil::heightfield &preview);

    // Adds a point and dabs what it adds onto the preview; the samples it
    // may have changed, or nothing when none.
    std::optional<platform::rect> extend(platform::point p);
    // The line that paints the stroke: its points thinned to within half the
    // dab spacing. Empty for a brush the stroke command would refuse.
    std::string line() const;
    const platform::rect &changed() const { return changed_; }

  private:
    terrainutil::brush brush_;
    terrainutil::heightfield &preview_;
    std::vector<platform::point> points_;
    std::size_t dabbed_ = 0;
    float flatten_to_ = 0.0f;
    bool usable_ = false;
    platform::rect changed_;
};

} // namespace v_gui
