/*
 * Declares a map-wide ridge tool whose settings are plain public fields, reached by name through a
 * shared property table, while the tool_base overrides carry the run and the names it goes by.
 */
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
    static const property_table<collagen_builder> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "collagen/faulting builder tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }
    virtual void SetOptions() {}
    virtual int StatusPercent() const;
    virtual const char *StatusText() const;

    // These three have no initialiser, unlike progress, so construction must fill them before
    // anything reads them.
    std::int32_t num_iterations;
    float ridge_width;
    float ridge_height;
    float progress = 0.0f;

  private:
    bool refused() const;
};

} // namespace terraintool
