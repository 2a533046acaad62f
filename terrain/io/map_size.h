#pragma once

#include <cstdint>
#include <string>

namespace terrainutil
{

// The longest side the heightfield and every heightmap file allow.
inline constexpr std::uint32_t largest_side = 16384;

// A power of two from 1 to largest_side.
bool valid_size(std::uint32_t n);

// A side of 2^k + 1, as engines take heightmaps (Unity's 33 to 4097), up to
// one past largest_side: its last sample repeats the first, so an import
// leaves it out. Smaller odd sides are far likelier a mistake than an engine's.
bool engine_side(std::uint32_t n);

// A side an import takes: valid_size or engine_side.
bool importable_side(std::uint32_t n);

// Why a file's stated size is refused. A side of 2^31 or more is shown as the
// negative number it is when read as signed: such a header was most likely
// written from a signed width, and 4294966272 would hide the -1024 meant.
std::string size_reason(std::uint32_t width, std::uint32_t height);

} // namespace terrainutil
