#pragma once

#include <optional>
#include <string>

#include "platform/image_buffer.h"
#include "view/gl/gl_handle.h"
#include "view/gl/orbit_camera.h"
#include "view/gl/terrain_renderer.h"

namespace v_gui
{

// A framebuffer of its own to draw the terrain into and read it back from,
// in the context current when it is made.
class offscreen_target
{
  public:
    offscreen_target(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // One frame; glFinish makes it count whole when timed.
    void draw(terrain_renderer &renderer, const orbit_camera &camera);
    // The frame as a width x height image, top row first.
    platform::image_buffer read() const;

  private:
    int width_, height_;
    gl_framebuffer framebuffer_;
    gl_renderbuffer colour_, depth_;
};

// One picture of the terrain: the camera, the heights' scale, whether the
// map is tiled 2 x 2, and the image's size in pixels.
struct render_request {
    orbit_camera camera;
    float z_scale = 1.0f;
    bool tiled = false;
    int width = 1280;
    int height = 720;
};

// Draws `hf` in a context of its own without a window system; none, with
// `why` saying what was missing, when OpenGL cannot be had.
std::optional<platform::image_buffer> render_headless(const terrainutil::heightfield &hf, const lambertShader &shader,
                                                      const render_request &request, std::string &why);

} // namespace v_gui
