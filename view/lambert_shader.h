#pragma once

#include <array>
#include <cstdint>

#include "platform/geometry.h"
#include "platform/image_buffer.h"
#include "terrain/heightfield.h"

namespace v_gui
{

// The angle in radians between two 3-vectors, computed in double.
float angle_between(float *a, float *b);

// Turns heights into the view's picture: a colour band by height, lit by the
// angle between the surface normal and a fixed light over an ambient term.
class lambertShader
{
  public:
    virtual ~lambertShader() = default;

    float intensity = 0.5f;
    float light[3] = {1.5f, -0.5f, 2.0f};
    float u[3] = {0.0f, 1.0f, 0.0f};
    float v[3] = {1.0f, 0.0f, 0.0f};
    // Blue, green, red and a byte that nothing uses, per entry.
    std::array<std::array<std::uint8_t, 4>, 1024> colormap{};

    void create_colormaps();
    // Shades rows top .. bottom - 1 and columns left .. right - 1 of `bitmap`
    // from `hf`, in parallel; the progress messages still come in row order.
    void Shade(platform::image_buffer *bitmap, terrainutil::heightfield *hf, platform::rect rect);
    // The same pixels, with no status posted and nothing of the shader
    // changed: safe beside a Shade on another thread.
    void ShadeQuietly(platform::image_buffer *bitmap, const terrainutil::heightfield &hf, platform::rect rect) const;

    // What a view zoomed out by `step` samples a pixel shows: pixel (i, j) of
    // `bitmap` gets exactly the shading of sample (x + i * step, y + j * step),
    // wrapped into the terrain, so the cost follows the pixels on screen, not
    // the terrain's size. Every pixel of `bitmap` is drawn; no status is
    // posted, and u and v are left as they were. On at most `threads`
    // threads, the caller's included; 0 takes the process's setting.
    void ShadeSampled(platform::image_buffer *bitmap, const terrainutil::heightfield &hf, std::int64_t x,
                      std::int64_t y, std::uint32_t step, unsigned threads = 0) const;
};

} // namespace v_gui
