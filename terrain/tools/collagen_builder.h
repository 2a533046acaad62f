#pragma once

#include <cstdint>

#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "cf-builder": lays random straight ridges across the whole map, then smooths
// the whole map once.
class collagen_builder : public tool_base
{
  public:
    static constexpr const char *script_name = "cf-builder";

    collagen_builder();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "collagen/faulting builder tool"; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const;
    virtual const char *StatusText() const;

    std::int32_t num_iterations = 1000;
    float ridge_width = 4.0f;
    float ridge_height = 0.25f;
    float progress = 0.0f;

  private:
    bool refused() const;
};

} // namespace terraintool
