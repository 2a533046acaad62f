#pragma once

#include <cstdint>
#include <string>

#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "cf-peak-builder": piles short random ridges outward from a centre into a
// mountain, then smooths the square around the centre.
class collagen_peak_builder : public tool_base
{
  public:
    static constexpr const char *script_name = "cf-peak-builder";

    collagen_peak_builder();
    static const property_table<collagen_peak_builder> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "collagen/faulting peak builder tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const;
    virtual const char *StatusText() const;

    std::int32_t num_iterations;
    float ridge_width;
    float ridge_height;
    float start_x;
    float start_y;
    float peak_size;
    float progress = 0.0f;

  private:
    // Why a run with these values could not proceed, or empty.
    std::string refusal() const;
};

} // namespace terraintool
