/*
 * Renders the terrain into a framebuffer in memory and turns the result into an image. For a
 * single picture, render_headless makes a context, a renderer and a target, hands over heights and
 * settings, draws once and reads the pixels back. The target can also be used alone with a context
 * that is already current. Drawing has to come before reading, and both bind the target's
 * framebuffer and leave it bound.
 */
#include "view/gl/offscreen_render.h"

#include <vector>

#include "view/gl/headless_context.h"

namespace v_gui
{

offscreen_target::offscreen_target(int width, int height)
    : width_(width), height_(height), framebuffer_(new_framebuffer()), colour_(new_renderbuffer()),
      depth_(new_renderbuffer())
{
    glBindRenderbuffer(GL_RENDERBUFFER, colour_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_.get());
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_.get());
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_.get());
    // Whether a size and format can be had is known only after both attachments are in place. The
    // handles are complete members by now, so throwing here still runs their destructors.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw gl_unavailable("a " + std::to_string(width) + " x " + std::to_string(height) +
                             " framebuffer cannot be made");
}

void offscreen_target::draw(terrain_renderer &renderer, const orbit_camera &camera)
{
    // The renderer draws into whatever framebuffer is bound, so the target binds its own each
    // time.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    renderer.draw(camera, width_, height_);
    glFinish();
}

platform::image_buffer offscreen_target::read() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
    std::vector<std::uint8_t> rgba(std::size_t(width_) * std::size_t(height_) * 4);
    // Rows are packed without padding, as the size of `rgba` and the row offsets below assume.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // The box names its last pixel, not one past it: 1280 x 720 becomes 0, 0, 1279, 719.
    platform::image_buffer image({0, 0, float(width_ - 1), float(height_ - 1)});
    for (int y = 0; y < height_; ++y) {
        // OpenGL's rows start at the bottom.
        const std::uint8_t *in = rgba.data() + std::size_t(height_ - 1 - y) * std::size_t(width_) * 4;
        for (int x = 0; x < width_; ++x, in += 4) {
            std::uint8_t *out = image.pixel(x, y);
            // Red and blue change places, since OpenGL delivers RGBA and the image is written as
            // BGRA. Alpha is set to opaque whatever the framebuffer holds.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = 255;
        }
    }
    return image;
}

std::optional<platform::image_buffer> render_headless(const terrainutil::heightfield &hf, const lambertShader &shader,
                                                      const render_request &request, std::string &why)
{
    // Declared before the renderer and the target so that it is destroyed after them: their OpenGL
    // objects must be deleted while the context is still current.
    const std::unique_ptr<headless_context> context = headless_context::create(why);
    if (!context) {
        why = "no OpenGL: " + why;
        return std::nullopt;
    }
    try {
        terrain_renderer renderer(shader);
        renderer.set_heights(hf);
        renderer.set_z_scale(request.z_scale);
        renderer.set_tiled(request.tiled);
        offscreen_target target(request.width, request.height);
        target.draw(renderer, request.camera);
        return target.read();
    } catch (const gl_unavailable &e) {
        // Only gl_unavailable becomes a reason and an empty result; other exceptions pass through
        // to the caller.
        why = e.what();
        return std::nullopt;
    }
}

} // namespace v_gui
