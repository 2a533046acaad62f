#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "terrain/heightfield.h"
#include "terrain/io/map_size.h"

namespace v_gui
{

// The sides of a new terrain, each a power of two from smallest_side to
// largest_side.
struct terrain_size {
    static constexpr std::uint32_t smallest_side = 64, largest_side = terrainutil::largest_side;
    std::uint32_t width = 1024;
    std::uint32_t height = 1024;

    bool operator==(const terrain_size &) const = default;
};

bool allowed_side(std::uint32_t side);

// "N" for N x N, "WxH" otherwise; nothing unless each side is allowed.
std::optional<terrain_size> parse_terrain_size(std::string_view text);
// "WxH", as parse_terrain_size reads it.
std::string terrain_size_text(terrain_size size);

// The flat start at `size`, every sample 100.0: vellacor-cli's --size and the
// editor's new terrain. Throws std::bad_alloc when there is no room for it.
terrainutil::heightfield flat_terrain(terrain_size size);

} // namespace v_gui
