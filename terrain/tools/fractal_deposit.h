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

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain fractal ridge deposit tool"; }
    void fractilize(terrainutil::heightfield *hf, float x1, float y1, float x2, float y2, float change);

    float deposit_length = 12.0f;
    float deposit_width = 3.0f;
    float deposit_depth = 0.05f;
    float start_x = 100.0f;
    float start_y = 100.0f;
    float end_x = 200.0f;
    float end_y = 200.0f;
    float maximum_change = 50.0f;
    float rate_of_change = 0.1f;
    float deposit_percent = 0.02f;
};

} // namespace terraintool
