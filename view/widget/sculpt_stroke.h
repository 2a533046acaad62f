#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "terrain/heightfield.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/mask.h"

namespace v_gui
{

// A stroke being dragged in the view: its points in samples and its preview,
// dabbed onto a copy of the heights as the pointer moves. The terrain itself
// changes only when the finished stroke runs as a line.
class sculpt_stroke
{
  public:
    // Copies the brush's current properties (through its guarded tables).
    // With a mask (read under the engine's lock, here only), the preview
    // shows what the masked stroke will leave.
    sculpt_stroke(terrainscript::script_object &brush, platform::point start, terrainutil::heightfield &preview,
                  const terrainutil::mask *mask = nullptr);

    // Adds a point and dabs what it adds onto the preview; the samples it
    // may have changed, or nothing when none.
    std::optional<platform::rect> extend(platform::point p);
    // The line that paints the stroke: its points thinned to within half the
    // dab spacing. Empty for a brush the stroke command would refuse.
    std::string line() const;
    const platform::rect &changed() const { return changed_; }

  private:
    // Dabs the stroke onto the preview, or where a mask confines it, onto the
    // unmasked heights and blends them into the preview.
    void dab(platform::point centre, const terrainutil::dab_settings &dab);

    terrainutil::brush brush_;
    terrainutil::heightfield &preview_;
    // Only with a mask: its weights, the heights before the stroke and the
    // stroke's heights unmasked.
    std::vector<float> weights_;
    std::vector<float> before_;
    std::optional<terrainutil::heightfield> unmasked_;
    std::vector<platform::point> points_;
    std::size_t dabbed_ = 0;
    float flatten_to_ = 0.0f;
    bool usable_ = false;
    platform::rect changed_;
};

} // namespace v_gui
