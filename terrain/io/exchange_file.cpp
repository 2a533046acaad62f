/*
 * Tests whether a side is a power of two up to 8192, and words the refusal of a size.
 */
#include <bit>

#include "terrain/io/exchange_codec.h"

namespace terrainutil::exchange
{

bool valid_size(std::uint32_t n)
{
    return n != 0 && n <= 8192 && std::has_single_bit(n);
}

std::string size_reason(std::uint32_t width, std::uint32_t height)
{
    return "the size " + std::to_string(width) + " x " + std::to_string(height) +
           " is not a power of two from 1 to 8192";
}

} // namespace terrainutil::exchange
