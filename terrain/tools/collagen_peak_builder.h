#pragma once

#include <cstdint>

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

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "collagen/faulting peak builder tool"; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const;
    virtual const char *StatusText() const;

    std::int32_t num_iterations = 1000;
    float ridge_width = 8.0f;
    float ridge_height = 0.25f;
    float start_x = 100.0f;
    float start_y = 100.0f;
    float peak_size = 50.0f;
    float progress = 0.0f;

  private:
    bool refused() const;
};

} // namespace terraintool
