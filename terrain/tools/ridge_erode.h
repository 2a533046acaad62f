#pragma once

#include "terrain/tools/ridge_walk.h"
#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "ridge-erode": from seeds along a segment, walks uphill lowering the terrain
// with a widening brush, then smooths what each walk touched.
class erode : public tool_base
{
  public:
    static constexpr const char *script_name = "ridge-erode";

    erode();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain ridge erosion tool"; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const { return 0; }
    virtual const char *StatusText() const { return "not yet implemented"; }

    float erosion_length = 12.0f;
    float erosion_width = 3.0f;
    float erosion_depth = 1.0f;
    float start_x = 100.0f;
    float start_y = 100.0f;
    float end_x = 200.0f;
    float end_y = 200.0f;
    float erosion_percent = 0.02f;
};

} // namespace terraintool
