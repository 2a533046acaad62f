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
    static const property_table<deposit> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain ridge deposit tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const { return 0; }
    virtual const char *StatusText() const { return "not yet implemented"; }

    float deposit_length;
    float deposit_width;
    float deposit_depth;
    float start_x;
    float start_y;
    float end_x;
    float end_y;
    float deposit_percent;
};

} // namespace terraintool
