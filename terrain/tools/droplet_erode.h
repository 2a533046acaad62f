#pragma once

#include <cstdint>

#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "droplet-erode": rain drops that roll downhill one by one, carving
// gullies where they run fast and dropping their load where they slow.
class droplet_erode : public tool_base
{
  public:
    static constexpr const char *script_name = "droplet-erode";

    droplet_erode();
    static const property_table<droplet_erode> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain droplet erosion tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }

    std::int32_t num_droplets;
    std::int32_t seed; // its bits key every droplet's numbers
    std::int32_t lifetime;
    std::int32_t radius;
    float inertia;
    float capacity;
    float erosion;
    float deposition;
    float evaporation;
};

} // namespace terraintool
