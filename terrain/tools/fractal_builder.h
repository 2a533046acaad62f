#pragma once

#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "fractal-builder": roughens a rectangular area by subdividing eight random
// rectangles inside it, then smooths the area with a margin twice. Posts no
// status at all.
class fractalizer : public tool_base
{
  public:
    static constexpr const char *script_name = "fractal-builder";

    // Reads the size of hfMgr()'s heightfield, which must exist.
    fractalizer();
    static const property_table<fractalizer> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain fractalizer tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }
    void fractilize(terrainutil::heightfield *hf, float x1, float y1, float x2, float y2, float change);

    float start_x;
    float start_y;
    float end_x;
    float end_y;
    float maximum_change;
    float rate_of_change;

  private:
    bool refused() const;
};

} // namespace terraintool
