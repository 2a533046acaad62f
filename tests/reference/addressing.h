#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/conversions.h"
#include "terrain/heightfield.h"

// Plain versions of the heightfield kernels, written as the arithmetic reads,
// against which the fast ones are checked and measured.
namespace reference
{

inline std::size_t cell(const terrainutil::heightfield &hf, float x, float y)
{
    std::uint32_t column = static_cast<std::uint32_t>(platform::to_i32(x)) & (hf.width() - 1);
    std::uint32_t row = static_cast<std::uint32_t>(platform::to_i32(y)) & (hf.height() - 1);
    return column + std::size_t(hf.width()) * row;
}

inline float heightat(const terrainutil::heightfield &hf, float x, float y)
{
    return hf.data()[cell(hf, x, y)];
}

} // namespace reference
