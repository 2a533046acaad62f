#include <cmath>

#include "render_fixture.h"
#include "view/gl/orbit_camera.h"
#include "view/gl/terrain_pick.h"

namespace
{

v_gui::terrain_scene scene_for(const terrainutil::heightfield &hf, bool tiled)
{
    return v_gui::scene_of(hf, 1.0f, tiled);
}

// How far apart two map points are, across the wrap where that is shorter.
float wrapped_distance(platform::point a, platform::point b)
{
    auto axis = [](float d) { return std::min(std::fabs(d), 1024.0f - std::fabs(d)); };
    return std::hypot(axis(a.x - b.x), axis(a.y - b.y));
}

} // namespace

TEST_F(render_test, PickFindsThePointUnderThePixel)
{
    build_peak(512.0f, 512.0f);
    struct pick_case {
        float x, y;
        bool tiled;
        int copy_x, copy_y;
    };
    // Points the default camera, in the south-east, sees: on the peak, on its
    // slopes and on the plain; and some in a far copy of the tiled view.
    const pick_case cases[] = {
        {512, 512, false, 0, 0}, {560, 590, false, 0, 0}, {600, 700, false, 0, 0}, {800, 800, false, 0, 0},
        {300, 900, false, 0, 0}, {900, 200, false, 0, 0}, {900, 900, true, 1, 1},  {700, 650, true, 1, 0},
    };
    for (const pick_case &c : cases) {
        const v_gui::terrain_scene scene = scene_for(*set.hf, c.tiled);
        const v_gui::camera_view view = v_gui::camera_matrices(v_gui::orbit_camera{}, scene, 1280.0f / 720.0f);
        const glm::vec3 point = v_gui::world_point(c.x + 1024.0f * float(c.copy_x), c.y + 1024.0f * float(c.copy_y),
                                                   set.hf->heightat(c.x, c.y), 1.0f);
        const auto pixel = v_gui::project(view, point, 1280, 720);
        ASSERT_TRUE(pixel);
        const auto picked = v_gui::pick_terrain(*set.hf, scene, v_gui::pixel_ray(view, pixel->x, pixel->y, 1280, 720));
        ASSERT_TRUE(picked) << c.x << "," << c.y;
        EXPECT_LE(wrapped_distance(*picked, {c.x, c.y}), 1.0f)
            << c.x << "," << c.y << " picked as " << picked->x << "," << picked->y;
    }
}

TEST_F(render_test, PickInTheSkyFindsNothing)
{
    const v_gui::terrain_scene scene = scene_for(*set.hf, false);
    const v_gui::camera_view view = v_gui::camera_matrices(v_gui::orbit_camera{}, scene, 1280.0f / 720.0f);
    EXPECT_FALSE(v_gui::pick_terrain(*set.hf, scene, v_gui::pixel_ray(view, 640.0f, 5.0f, 1280, 720)));
    EXPECT_FALSE(v_gui::pick_terrain(*set.hf, scene, v_gui::pixel_ray(view, 5.0f, 715.0f, 1280, 720)));
}
