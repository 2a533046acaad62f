#pragma once

#include <cstdint>
#include <string>

#include "platform/message.h"
#include "terrain/tools/tool_base.h"

namespace terraintool
{

// "rain-erode": sweeps over the whole map, each moving material from every
// sample to its lowest neighbour.
class rain_erode : public tool_base
{
  public:
    static constexpr const char *script_name = "rain-erode";
    // The values of "schedule": the sweep's own order, or tiles that run in
    // parallel (terrain/rain_sweep.h).
    static constexpr const char *sequential_schedule = "sequential";
    static constexpr const char *tiled_schedule = "tiled";

    // What Input hands back.
    struct input_result {
        std::int32_t code = -1;
        std::int32_t value = 0;
        std::string text = "beginning erode";
    };

    rain_erode();
    static const property_table<rain_erode> &properties();

    void properties_changed() override;
    void Run(terrainutil::heightfield *hf) override;
    const char *Name() const override { return "terrain rain erosion tool"; }
    const char *amount_property() const override;
    const char *registered_name() const override { return script_name; }
    // A message whose what code is 0 resets the progress.
    virtual input_result Input(const platform::message &m);
    virtual void SetOptions() {}
    virtual int StatusPercent() const;
    virtual const char *StatusText() const;

    std::int32_t num_iterations;
    float slough;
    float slough_width;
    std::string schedule;
    float progress = 0.0f;
};

} // namespace terraintool
