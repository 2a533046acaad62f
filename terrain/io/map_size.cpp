/*
 * Decides which side lengths a heightmap may have and words the refusal of the others, so that
 * callers share one rule.
 */
#include "terrain/io/map_size.h"

#include <bit>

namespace terrainutil
{

namespace
{

std::string side_text(std::uint32_t side)
{
    return std::to_string(static_cast<std::int32_t>(side));
}

} // namespace

bool valid_size(std::uint32_t n)
{
    return n != 0 && n <= largest_side && std::has_single_bit(n);
}

bool engine_side(std::uint32_t n)
{
    constexpr std::uint32_t smallest_engine_side = 33;
    // The lower bound comes first, so n - 1 cannot wrap at 0: 4097 passes through 4096, 17 is
    // refused.
    return n >= smallest_engine_side && valid_size(n - 1);
}

bool importable_side(std::uint32_t n)
{
    return valid_size(n) || engine_side(n);
}

std::string size_reason(std::uint32_t width, std::uint32_t height)
{
    return "the size " + side_text(width) + " x " + side_text(height) + " is not a power of two from 1 to " +
           std::to_string(largest_side);
}

} // namespace terrainutil
