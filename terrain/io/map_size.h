#pragma once

#include <cstdint>
#include <string>

namespace terrainutil
{

// A power of two from 1 to 8192, the sizes the heightfield and every heightmap file allow.
bool valid_size(std::uint32_t n);

// Why a file's stated size is refused. A side of 2^31 or more is shown as the
// negative number it is when read as signed: such a header was most likely
// written from a signed width, and 4294966272 would hide the -1024 meant.
std::string size_reason(std::uint32_t width, std::uint32_t height);

} // namespace terrainutil
