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
    static const property_table<erode> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain ridge erosion tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const { return 0; }
    virtual const char *StatusText() const { return "not yet implemented"; }

    float erosion_length;
    float erosion_width;
    float erosion_depth;
    float start_x;
    float start_y;
    float end_x;
    float end_y;
    float erosion_percent;
};

} // namespace terraintool
