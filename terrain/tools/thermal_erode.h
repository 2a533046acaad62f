#pragma once

#include <cstdint>

#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "thermal-erode": material slides off wherever the ground is steeper than
// the talus angle, leaving scree slopes at that angle.
class thermal_erode : public tool_base
{
  public:
    static constexpr const char *script_name = "thermal-erode";

    thermal_erode();
    static const property_table<thermal_erode> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain thermal erosion tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }

    std::int32_t num_iterations;
    float talus_angle; // degrees
    float rate;
};

} // namespace terraintool
