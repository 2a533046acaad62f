#pragma once

#include "terrain/tools/ridge_walk.h"
#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "ridge-deposit": from seeds along a segment, walks downhill raising the terrain
// with a widening brush, then smooths what each walk touched.
class deposit : public tool_base
{
  public:
    static constexpr const char *script_name = "ridge-deposit";

    deposit();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain ridge deposit tool"; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const { return 0; }
    virtual const char *StatusText() const { return "not yet implemented"; }

    float deposit_length = 12.0f;
    float deposit_width = 3.0f;
    float deposit_depth = 1.0f;
    float start_x = 100.0f;
    float start_y = 100.0f;
    float end_x = 200.0f;
    float end_y = 200.0f;
    float deposit_percent = 0.01f;
};

} // namespace terraintool
