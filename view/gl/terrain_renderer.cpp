/*
 * Forwards each call to the gl_terrain it owns, which holds the scene and does the drawing, so
 * that users of the renderer need no OpenGL header.
 */
#include "view/gl/terrain_renderer.h"

#include "view/gl/gl_terrain.h"

namespace v_gui
{

terrain_renderer::terrain_renderer(const lambertShader &shader) : gl_(std::make_unique<gl_terrain>(shader)) {}

// gl_terrain is only declared in the header; deleting it through unique_ptr needs the full type,
// which is known here.
terrain_renderer::~terrain_renderer() = default;

void terrain_renderer::set_heights(const terrainutil::heightfield &hf)
{
    gl_->set_heights(hf);
}

void terrain_renderer::set_z_scale(float z_scale)
{
    gl_->set_z_scale(z_scale);
}

void terrain_renderer::set_tiled(bool tiled)
{
    gl_->set_tiled(tiled);
}

void terrain_renderer::set_tint(const std::uint32_t *argb)
{
    gl_->set_tint(argb);
}

void terrain_renderer::set_brush_ring(std::optional<brush_ring> ring)
{
    gl_->set_brush_ring(ring);
}

const terrain_scene &terrain_renderer::scene() const
{
    return gl_->scene();
}

void terrain_renderer::draw(const orbit_camera &camera, int width, int height)
{
    gl_->draw(camera, width, height);
}

} // namespace v_gui
