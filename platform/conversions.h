#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform
{

// Truncation toward zero keeping the low 32 bits, as the old x86 build
// converted; NaN and magnitudes of 2^63 or more give 0. Never undefined.
inline std::int32_t to_i32(double v)
{
    if (!(std::fabs(v) < 9223372036854775808.0))
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
}

inline std::int32_t to_i32(float v)
{
    return to_i32(static_cast<double>(v));
}

// double to float with IEEE rounding; beyond the float range an infinity.
inline float narrow_to_float(double v)
{
    if (std::isfinite(v) && std::fabs(v) >= 0x1.ffffffp127)
        return std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(std::copysign(1.0, v)));
    return static_cast<float>(v);
}

} // namespace platform
