#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "terrain/heightfield.h"

namespace reference
{

// Heights around 100 with steep local differences; a few NaNs when asked.
inline terrainutil::heightfield random_terrain(std::uint32_t width, std::uint32_t height, std::uint32_t seed,
                                               double nan_share = 0.0)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> h(50.0f, 150.0f);
    std::bernoulli_distribution nan(nan_share);
    terrainutil::heightfield hf(width, height);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        hf.data()[i] = nan(gen) ? std::numeric_limits<float>::quiet_NaN() : h(gen);
    return hf;
}

inline std::vector<std::uint32_t> bits(const terrainutil::heightfield &hf)
{
    std::vector<std::uint32_t> out(std::size_t(hf.width()) * hf.height());
    std::memcpy(out.data(), hf.data(), out.size() * sizeof(float));
    return out;
}

// The index of the first sample whose bits differ, or -1.
inline long first_difference(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    const auto x = bits(a), y = bits(b);
    if (x.size() != y.size())
        return 0;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return long(i);
    return -1;
}

// The first index where the values differ in their bits, unless both are
// NaN (which of two NaNs an operation passes on follows the compiler's
// operand order), or -1.
inline long first_value_difference(const float *a, const float *b, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && !(std::isnan(a[i]) && std::isnan(b[i])))
            return long(i);
    return -1;
}

} // namespace reference
