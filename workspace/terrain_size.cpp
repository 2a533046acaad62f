/*
 * Checks terrain sides, converts sizes to and from text, and makes the flat heightfield a new
 * terrain starts from.
 */
#include "workspace/terrain_size.h"

#include <bit>
#include <charconv>

namespace v_gui
{

bool allowed_side(std::uint32_t side)
{
    // 96 is refused, being 64 + 32 and so two set bits.
    return side >= terrain_size::smallest_side && side <= terrain_size::largest_side && std::has_single_bit(side);
}

namespace
{

std::optional<std::uint32_t> parse_side(std::string_view text)
{
    std::uint32_t side = 0;
    const char *end = text.data() + text.size();
    const auto [stop, result] = std::from_chars(text.data(), end, side);
    // Requiring stop to reach end refuses trailing characters: "64x64x64" fails because its second
    // part is "64x64".
    if (text.empty() || result != std::errc() || stop != end || !allowed_side(side))
        return std::nullopt;
    return side;
}

} // namespace

std::optional<terrain_size> parse_terrain_size(std::string_view text)
{
    const std::size_t x = text.find('x');
    const auto width = parse_side(text.substr(0, x));
    // Without an 'x' the first substr took the whole text, so "512" gives 512 x 512.
    const auto height = x == std::string_view::npos ? width : parse_side(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return terrain_size{*width, *height};
}

std::string terrain_size_text(terrain_size size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

terrainutil::heightfield flat_terrain(terrain_size size)
{
    return terrainutil::heightfield(size.width, size.height, 100.0f);
}

} // namespace v_gui
