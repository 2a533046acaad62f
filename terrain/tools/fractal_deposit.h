#pragma once

#include "terrain/tools/ridge_walk.h"
#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "fractal-deposit": the ridge deposit's downhill walks, each step subdividing
// the square under the brush instead of raising it.
class fractal_deposit : public tool_base
{
  public:
    static constexpr const char *script_name = "fractal-deposit";

    fractal_deposit();
    static const property_table<fractal_deposit> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain fractal ridge deposit tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }
    void fractilize(terrainutil::heightfield *hf, float x1, float y1, float x2, float y2, float change);

    float deposit_length;
    float deposit_width;
    float deposit_depth;
    float start_x;
    float start_y;
    float end_x;
    float end_y;
    float maximum_change;
    float rate_of_change;
    float deposit_percent;
};

} // namespace terraintool
