#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "script/script_object.h"
#include "terrain/heightfield.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/run_control.h"

namespace terrainutil
{

// `yes` where `pick`, else `no`: every operand worked out already, so that a
// loop over it has no branch to keep it from vectorising.
inline float chosen(bool pick, float yes, float no)
{
    const std::uint32_t all = 0u - std::uint32_t(pick);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(yes) & all) | (std::bit_cast<std::uint32_t>(no) & ~all));
}

// before + m * (after - before): exactly before where m is 0, exactly after
// where m is 1 (and where m is not a number).
inline float blended(float before, float after, float m)
{
    const float mixed = before + m * (after - before);
    return chosen(m < 1.0f, chosen(m > 0.0f, mixed, before), after);
}

// The band weight: 1 inside [low, high], fading linearly to 0 over `softness`
// beyond it (0 at once without a softness); not a number for a height that
// is none.
inline float band_of(float v, float low, float high, float softness)
{
    const float outside = chosen(v < low, low - v, v - high);
    const float fade = 1.0f - outside / softness;
    const float clamped = chosen(fade < 0.0f, 0.0f, chosen(1.0f < fade, 1.0f, fade));
    const float beyond = chosen(softness > 0.0f, clamped, 0.0f);
    return chosen(v >= low, chosen(v <= high, 1.0f, beyond), beyond);
}

// "mask": where runs and strokes may change the terrain. Its weight m in
// [0, 1] comes from a painted layer, from a band of heights or of slopes in
// degrees (fading over `softness` beyond the band's edges), or from nothing
// ("none", which confines nothing); `invert` turns m into 1 - m.
class mask : public terrainscript::script_object, public terraintool::run_confinement
{
  public:
    static constexpr const char *script_name = "mask";

    mask();
    static const terraintool::property_table<mask> &properties();

    void properties_changed() override;

    bool active() const override;
    void confine(const float *before, heightfield &hf) const override;
    // Keeps a slope's weights, the only ones that cost more to work out than
    // to read, for the same run's next confine: the same bits.
    void confine(const float *before, heightfield &hf, terraintool::confine_cache &kept) const override;

    std::string refusal() const override;
    // The weight of every sample of `heights` (width x height), row after row.
    std::vector<float> weights(const float *heights, std::uint32_t width, std::uint32_t height) const;

    // The painted layer, one weight a sample; sized to the map on first use.
    void paint(std::uint32_t width, std::uint32_t height, float cx, float cy, float radius, float hardness, bool erase);
    void clear_painted()
    {
        painted_.clear();
        ++revision_;
    }
    const std::vector<float> &painted() const { return painted_; }
    void set_painted(std::vector<float> weights)
    {
        painted_ = std::move(weights);
        ++revision_;
    }
    // Grows with every change of the properties or the painted layer, for
    // those that show the mask; read under the engine's lock.
    std::uint64_t revision() const { return revision_; }

    std::string source;
    float low;
    float high;
    float softness;
    bool invert;

    // 1 inside [low, high], fading to 0 over `softness` beyond it.
    float band(float v) const;

  private:
    void weight_row(const float *heights, std::uint32_t width, std::uint32_t height, std::uint32_t y,
                    std::uint32_t first, std::uint32_t last, float *out) const;

    std::vector<float> painted_;
    std::uint64_t revision_ = 0;
};

} // namespace terrainutil
