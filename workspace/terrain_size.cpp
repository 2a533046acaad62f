#include "workspace/terrain_size.h"

#include <bit>

namespace v_gui
{

bool allowed_side(std::uint32_t side)
{
    return side >= terrain_size::smallest_side && side <= terrain_size::largest_side && std::has_single_bit(side);
}

terrainutil::heightfield flat_terrain(terrain_size size)
{
    return terrainutil::heightfield(size.width, size.height, 100.0f);
}

} // namespace v_gui
