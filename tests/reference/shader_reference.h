/*
 * Shades a rectangle of the heightfield into a bitmap of four bytes a pixel. The height picks a
 * colormap row, the drops to the next sample in x and in y give a surface normal, and the normal's
 * angle to the light scales the colour before the ambient part is added. The shader object is
 * scratch space as well as input: u[2] and v[2] are overwritten at each pixel, so concurrent calls
 * must not share one.
 */
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/conversions.h"
#include "platform/image_buffer.h"
#include "platform/status_sink.h"
#include "reference/addressing.h"
#include "view/lambert_shader.h"

namespace reference
{

// The shader as it reads, one pixel after another on one thread.
inline void shade(v_gui::lambertShader &s, platform::image_buffer *bitmap, terrainutil::heightfield *hf,
                  platform::rect rect)
{
    const float ambient = 180.0f * s.intensity;
    const std::uint32_t left = (std::uint32_t)platform::to_i32(rect.left);
    const std::uint32_t top = (std::uint32_t)platform::to_i32(rect.top);
    const std::uint32_t right = (std::uint32_t)platform::to_i32(rect.right);
    const std::uint32_t bottom = (std::uint32_t)platform::to_i32(rect.bottom);
    if (top % 10 == 0) {
        platform::post_status_percent(0.0f);
        platform::post_status_title("Shading...");
    }
    for (std::uint32_t y = top; y < bottom; ++y) {
        platform::post_status_percent((float)y / (float)bottom);
        for (std::uint32_t x = left; x < right; ++x) {
            const float h = heightat(*hf, (float)x, (float)y);
            std::uint32_t index = (std::uint32_t)platform::to_i32(h);
            // The index is unsigned, so a height that converts to -1 wraps to 4294967295 and also
            // takes row 1023.
            if (index > 1023)
                index = 1023;
            s.u[2] = h - heightat(*hf, (float)(x + 1), (float)y);
            s.v[2] = h - heightat(*hf, (float)x, (float)(y + 1));
            float n[3] = {s.u[1] * s.v[2] - s.u[2] * s.v[1], s.u[2] * s.v[0] - s.u[0] * s.v[2],
                          s.u[0] * s.v[1] - s.u[1] * s.v[0]};
            double dot = (double)n[0] * s.light[0] + (double)n[1] * s.light[1] + (double)n[2] * s.light[2];
            double k = dot / (std::sqrt((double)n[0] * n[0] + (double)n[1] * n[1] + (double)n[2] * n[2]) *
                              std::sqrt((double)s.light[0] * s.light[0] + (double)s.light[1] * s.light[1] +
                                        (double)s.light[2] * s.light[2]));
            // Rounding can carry k just past 1 or -1, where acos gives NaN.
            if (k <= -1)
                k = -0.999;
            else if (k > 1)
                k = 1;
            const float theta = (float)std::acos(k);
            const float phi = 3.1415927f - theta;
            // cos(phi) is -k, so k = -0.5 gives phi near 1.047 and half the intensity; a k of 0 or
            // more gives 0, raised to 0.01 below.
            float d = phi >= 1.5707964f ? 0.0f : (float)std::cos((double)phi) * s.intensity;
            if ((double)d < 0.01)
                d = (float)0.01;
            std::uint8_t *pixel = bitmap->bits() + bitmap->bytes_per_row() * y + 4 * std::size_t(x);
            for (int c = 0; c < 3; ++c) {
                const float value = d * (float)s.colormap[index][c] + ambient;
                // NaN fails both comparisons and must be caught before the cast, which is
                // undefined for it.
                pixel[c] = value > 255 ? 255 : value < 0 ? 0 : std::isnan(value) ? 0 : (std::uint8_t)(int)value;
            }
            pixel[3] = 0;
        }
    }
    platform::post_status_percent(1.0f);
    platform::post_status_title("Done.");
}

} // namespace reference
