#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "terrain/heightfield.h"

namespace v_gui
{

// What the 3D view shows: a map of width x height samples, heights scaled by
// z_scale (height units per sample spacing), once or tiled 2 x 2.
struct terrain_scene {
    std::uint32_t width = 1024;
    std::uint32_t height = 1024;
    float z_scale = 1.0f;
    float lowest = 0.0f;
    float highest = 0.0f;
    // The mean height: the camera looks at it, so that the ground stays in
    // view beside a lone spire.
    float middle = 0.0f;
    bool tiled = false;

    // How many map widths the shown area spans on each side.
    int tiles() const { return tiled ? 2 : 1; }
};

// The scene of `hf` at that scale.
terrain_scene scene_of(const terrainutil::heightfield &hf, float z_scale, bool tiled);

// A camera that circles a point above the middle of the shown area.
// Azimuth 0 looks from the south (the bottom rows of the map) to the north,
// 90 from the east; elevation is above the horizon; distance is in widths of
// the shown area. The pan moves the point looked at, in samples.
struct orbit_camera {
    float azimuth_degrees = 45.0f;
    float elevation_degrees = 35.0f;
    float distance = 1.6f;
    float pan_x = 0.0f;
    float pan_y = 0.0f;
};

inline constexpr float max_elevation_degrees = 89.0f;
inline constexpr float vertical_field_of_view_degrees = 45.0f;

// The world is (column, height x z_scale, row): y points up, and looking
// from the south the columns grow to the right.
glm::vec3 world_point(float column, float row, float height, float z_scale);

struct camera_view {
    glm::mat4 view;
    glm::mat4 projection;
    glm::vec3 eye;
    glm::vec3 target;
};

camera_view camera_matrices(const orbit_camera &camera, const terrain_scene &scene, float aspect);

// Pixel coordinates (x to the right, y down, pixel centres at .5) of a world
// point in an image of width x height pixels; none behind the camera.
std::optional<glm::vec2> project(const camera_view &view, glm::vec3 point, int width, int height);

struct ray {
    glm::vec3 origin;
    glm::vec3 direction; // unit length
};

// The ray from the eye through pixel coordinates (x, y).
ray pixel_ray(const camera_view &view, float x, float y, int width, int height);

} // namespace v_gui
