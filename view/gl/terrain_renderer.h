#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "terrain/heightfield.h"
#include "view/gl/gl_unavailable.h"
#include "view/gl/orbit_camera.h"
#include "view/lambert_shader.h"

namespace v_gui
{

class gl_terrain;

// A ring on the ground, `radius` samples around a map point: the brush under
// the pointer.
struct brush_ring {
    float x, y, radius;
};

// Draws the terrain in 3D with OpenGL 3.3: the heights as a float texture, a
// grid raised by them, coloured and lit per sample as the 2D view shades it,
// with the sun's shadows and a sky. Works in whatever context is current when
// it is made, drawn and destroyed: the editor's window or one without a
// window system. Throws gl_unavailable when the context cannot do it.
class terrain_renderer
{
  public:
    explicit terrain_renderer(const lambertShader &shader);
    ~terrain_renderer();
    terrain_renderer(const terrain_renderer &) = delete;
    terrain_renderer &operator=(const terrain_renderer &) = delete;

    // Takes a copy of the heights to draw from now on.
    void set_heights(const terrainutil::heightfield &hf);
    void set_z_scale(float z_scale);
    void set_tiled(bool tiled);
    const terrain_scene &scene() const;
    // A tint over the ground, one premultiplied 0xAARRGGBB value per sample
    // of the map given last, row by row, laid over the colour as the 2D view
    // lays its overlay; null for none.
    void set_tint(const std::uint32_t *argb);
    void set_brush_ring(std::optional<brush_ring> ring);

    // Draws into the framebuffer bound now, filling a viewport of width x
    // height pixels from its corner.
    void draw(const orbit_camera &camera, int width, int height);

  private:
    std::unique_ptr<gl_terrain> gl_;
};

} // namespace v_gui
