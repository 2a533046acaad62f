#pragma once

#include <cstdint>

#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "hydraulic-erode": rain runs off as water on the grid, carves channels
// where it flows fast and lays sediment down where it slows.
class hydraulic_erode : public tool_base
{
  public:
    static constexpr const char *script_name = "hydraulic-erode";

    hydraulic_erode();
    static const property_table<hydraulic_erode> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain hydraulic erosion tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }

    std::int32_t num_iterations;
    float rain;
    float evaporation;
    float capacity;
    float erosion;
    float deposition;
};

} // namespace terraintool
