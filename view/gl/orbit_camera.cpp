/*
 * Turns orbit settings into matrices and converts between world points and pixels. A scene
 * summarises the height map; the camera uses its size, mean height and relief to place the eye and
 * the clipping planes. The resulting view then serves both directions, from a world point to a
 * pixel and from a pixel to a ray. Both must be given the same image size, in the aspect ratio the
 * view was made with.
 */
#include "view/gl/orbit_camera.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <glm/gtc/matrix_transform.hpp>

namespace v_gui
{

glm::vec3 world_point(float column, float row, float height, float z_scale)
{
    return {column, height * z_scale, row};
}

terrain_scene scene_of(const terrainutil::heightfield &hf, float z_scale, bool tiled)
{
    // The map must hold at least one sample, as the extremes are dereferenced and the sum is
    // divided by the count.
    const float *first = hf.data(), *end = first + std::size_t(hf.width()) * hf.height();
    const auto [low, high] = std::minmax_element(first, end);
    terrain_scene s;
    s.width = hf.width();
    s.height = hf.height();
    s.z_scale = z_scale;
    s.lowest = *low;
    s.highest = *high;
    // The start value 0.0 makes the sum a double; a float sum over millions of samples would lose
    // the small addends.
    s.middle = float(std::accumulate(first, end, 0.0) / double(end - first));
    s.tiled = tiled;
    return s;
}

camera_view camera_matrices(const orbit_camera &camera, const terrain_scene &scene, float aspect)
{
    const float span = float(scene.width) * float(scene.tiles());
    const glm::vec3 target =
        world_point(0.5f * span + camera.pan_x, 0.5f * float(scene.height) * float(scene.tiles()) + camera.pan_y,
                    scene.middle, scene.z_scale);
    const float azimuth = glm::radians(camera.azimuth_degrees);
    // Straight up or down, the line of sight would be parallel to the up vector given to lookAt,
    // which then has no sideways direction to derive.
    const float elevation =
        glm::radians(std::clamp(camera.elevation_degrees, -max_elevation_degrees, max_elevation_degrees));
    const float distance = camera.distance * span;
    // At elevation 0, azimuth 0 gives (0, 0, 1), an eye beyond the bottom rows, and azimuth 90
    // gives (1, 0, 0), beyond the last column.
    const glm::vec3 towards_eye(std::cos(elevation) * std::sin(azimuth), std::sin(elevation),
                                std::cos(elevation) * std::cos(azimuth));
    const glm::vec3 eye = target + distance * towards_eye;

    // Near and far enclose the whole shown area and its relief.
    const float relief = std::fabs(scene.highest - scene.lowest) * scene.z_scale;
    const float reach = distance + 1.5f * span + relief;
    // Near grows with far, which keeps their ratio at 500 or less and so preserves depth
    // precision. With a span of 1024, distance 1.6 and a relief of 100, reach is about 3274 and
    // near about 6.5.
    const float near = std::max(0.05f, 0.002f * reach);
    camera_view v;
    v.eye = eye;
    v.target = target;
    v.view = glm::lookAt(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    v.projection = glm::perspective(glm::radians(vertical_field_of_view_degrees), aspect, near, reach);
    return v;
}

std::optional<glm::vec2> project(const camera_view &view, glm::vec3 point, int width, int height)
{
    const glm::vec4 clip = view.projection * view.view * glm::vec4(point, 1.0f);
    // w is the depth in front of the eye; dividing by a negative one would mirror a point behind
    // the camera into the image.
    if (clip.w <= 0.0f)
        return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return glm::vec2((ndc.x * 0.5f + 0.5f) * float(width), (0.5f - ndc.y * 0.5f) * float(height));
}

ray pixel_ray(const camera_view &view, float x, float y, int width, int height)
{
    const glm::mat4 inverse = glm::inverse(view.projection * view.view);
    const float nx = 2.0f * x / float(width) - 1.0f;
    const float ny = 1.0f - 2.0f * y / float(height);
    // Depth 1 is the far plane, so this is the world point farthest along the pixel's line of
    // sight, before the division by w.
    const glm::vec4 far = inverse * glm::vec4(nx, ny, 1.0f, 1.0f);
    return {view.eye, glm::normalize(glm::vec3(far) / far.w - view.eye)};
}

} // namespace v_gui
