#pragma once

#include <cstdint>
#include <string>

namespace terrainutil
{

// The longest side the heightfield and every heightmap file allow.
inline constexpr std::uint32_t largest_side = 16384;

// A power of two from 1 to largest_side.
bool valid_size(std::uint32_t n);

// Why a file's stated size is refused. A side of 2^31 or more is shown as the
// negative number it is when read as signed: such a header was most likely
// written from a signed width, and 4294966272 would hide the -1024 meant.
std::string size_reason(std::uint32_t width, std::uint32_t height);

} // namespace terrainutil
