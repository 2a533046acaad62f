/*
 * Finds where a ray hits the height map. The ray is first cut to the box around the shown terrain,
 * then followed in small steps until a point lies at or under the bilinear ground, and the
 * crossing is narrowed down by halving. The hit is folded back into a single map, so a tiled scene
 * gives the same coordinates in each copy. The scene's lowest and highest must fit the heights
 * passed in, since ground outside the box is not looked at.
 */
#include "view/gl/terrain_pick.h"

#include <algorithm>
#include <cmath>

namespace v_gui
{

namespace
{

// Ray directions have unit length, so a step is a quarter of the sample spacing. A ridge thinner
// than that along the ray can be stepped over.
constexpr float march_step = 0.25f;
// Halving a step of 0.25 this often leaves an interval of about 1.5e-8.
constexpr int refinements = 24;

float ground(const terrainutil::heightfield &hf, float column, float row)
{
    const float c0 = std::floor(column), r0 = std::floor(row);
    const float fc = column - c0, fr = row - r0;
    auto at = [&](float dc, float dr) {
        // The signed step in between matters, as converting a negative float straight to unsigned
        // is undefined. The mask then wraps -1 to the last column, which needs power-of-two sides.
        const auto c = std::uint32_t(std::int64_t(c0 + dc)) & (hf.width() - 1);
        const auto r = std::uint32_t(std::int64_t(r0 + dr)) & (hf.height() - 1);
        return hf.data()[std::size_t(r) * hf.width() + c];
    };
    const float top = at(0, 0) + (at(1, 0) - at(0, 0)) * fc;
    const float bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fc;
    return top + (bottom - top) * fr;
}

// The part of the ray inside the box [low, high] on every axis; false when none.
bool clip(const ray &r, glm::vec3 low, glm::vec3 high, float &enter, float &leave)
{
    enter = 0.0f;
    leave = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to this pair of faces is either between them all along or misses the box;
        // dividing by zero could give NaN.
        if (r.direction[axis] == 0.0f) {
            if (r.origin[axis] < low[axis] || r.origin[axis] > high[axis])
                return false;
            continue;
        }
        float a = (low[axis] - r.origin[axis]) / r.direction[axis];
        float b = (high[axis] - r.origin[axis]) / r.direction[axis];
        // Along a negative direction the high face is met first.
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    return enter <= leave;
}

} // namespace

std::optional<platform::point> pick_terrain(const terrainutil::heightfield &hf, const terrain_scene &scene,
                                            const ray &r)
{
    const float z = scene.z_scale;
    // Ordering the two products keeps the box upright when the scale is negative.
    const glm::vec3 low(0.0f, std::min(scene.lowest * z, scene.highest * z), 0.0f);
    const glm::vec3 high(float(hf.width() * scene.tiles()), std::max(scene.lowest * z, scene.highest * z),
                         float(hf.height() * scene.tiles()));
    float enter, leave;
    if (!clip(r, low, high, enter, leave))
        return std::nullopt;
    auto below_ground = [&](float t) {
        const glm::vec3 p = r.origin + t * r.direction;
        return p.y <= ground(hf, p.x, p.z) * z;
    };
    // The ray can enter through a side of the box below the ground's edge, or start underground;
    // the entry point is then the hit.
    if (below_ground(enter))
        return platform::point{std::fmod(r.origin.x + enter * r.direction.x, float(hf.width())),
                               std::fmod(r.origin.z + enter * r.direction.z, float(hf.height()))};
    // `above` is the last place known to be over the ground. The final step is cut to `leave`, so
    // the stretch before the exit is tested too.
    for (float above = enter, t = enter + march_step; above < leave; above = t, t += march_step) {
        t = std::min(t, leave);
        if (!below_ground(t))
            continue;
        for (int i = 0; i < refinements; ++i) {
            // The crossing stays between the two: `t` remains at or under the ground and `above`
            // over it, so `t` is the end to report.
            const float middle = 0.5f * (above + t);
            (below_ground(middle) ? t : above) = middle;
        }
        const glm::vec3 p = r.origin + t * r.direction;
        // In a tiled scene of a 1024-wide map, column 1500 becomes 476.
        return platform::point{std::fmod(p.x, float(hf.width())), std::fmod(p.z, float(hf.height()))};
    }
    return std::nullopt;
}

} // namespace v_gui
