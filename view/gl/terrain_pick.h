#pragma once

#include <optional>

#include "platform/geometry.h"
#include "terrain/heightfield.h"
#include "view/gl/orbit_camera.h"

namespace v_gui
{

// The map point (column, row) where `r` first meets the terrain that `scene`
// shows of `hf`, wrapped into the map; none where it passes by. The ground
// between samples is taken as bilinear.
std::optional<platform::point> pick_terrain(const terrainutil::heightfield &hf, const terrain_scene &scene,
                                            const ray &r);

} // namespace v_gui
