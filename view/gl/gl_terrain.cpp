#include "view/gl/gl_terrain.h"

#include <algorithm>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "view/gl/terrain_shaders.h"

namespace v_gui
{

namespace
{

enum texture_unit : GLint { heights_unit = 0, colours_unit = 1, sunlight_unit = 2 };

GLint uniform(const gl_program &program, const char *name)
{
    return glGetUniformLocation(program.get(), name);
}

void bind_texture(texture_unit unit, const gl_texture &texture)
{
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, texture.get());
}

void set_sampling(GLint filter)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// Toward the sun in map terms (column, row, height): the 2D view's normal
// (vz, uz, -1) swaps the axes of the light it is compared with.
glm::vec3 sun_in_map(const lambertShader &shader)
{
    return {-shader.light[1], -shader.light[0], shader.light[2]};
}

// What the draw changes and the caller's framebuffer and viewport expect back.
class saved_target
{
  public:
    saved_target()
    {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
    }
    ~saved_target()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    }
    saved_target(const saved_target &) = delete;
    saved_target &operator=(const saved_target &) = delete;

  private:
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {};
};

} // namespace

gl_terrain::gl_terrain(const lambertShader &shader) : shader_(shader)
{
    require_gl_33();
    sunlight_program_ = build_program("sunlight", shaders::full_screen_vertex, shaders::sunlight_fragment);
    sky_program_ = build_program("sky", shaders::full_screen_vertex, shaders::sky_fragment);
    terrain_program_ = build_program("terrain", shaders::terrain_vertex, shaders::terrain_fragment);
    no_vertices_ = new_vertex_array();
    heights_ = new_texture();
    colours_ = new_texture();
    sunlight_ = new_texture();
    sunlight_target_ = new_framebuffer();
    patch_indices_ = new_buffer();

    // The colour table as RGB, one texel per entry.
    std::vector<std::uint8_t> rgb;
    for (const auto &entry : shader_.colormap)
        rgb.insert(rgb.end(), {entry[2], entry[1], entry[0], 255});
    bind_texture(colours_unit, colours_);
    set_sampling(GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(shader_.colormap.size()), 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgb.data());
}

void gl_terrain::set_heights(const terrainutil::heightfield &hf)
{
    const bool resized = hf.width() != scene_.width || hf.height() != scene_.height || levels_.empty();
    scene_ = scene_of(hf, scene_.z_scale, scene_.tiled);
    upload_heights(hf);
    if (resized) {
        bind_texture(sunlight_unit, sunlight_);
        set_sampling(GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(hf.width()), GLsizei(hf.height()), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        build_patches();
    }
    sunlight_stale_ = true;
}

// Level 0 holds the heights; level k the highest sample of the block of 2^k
// samples a side centred on each multiple of 2^k. The heights of every
// patch are noted on the way.
void gl_terrain::upload_heights(const terrainutil::heightfield &hf)
{
    patch_side_ = std::min({patch_samples, hf.width(), hf.height()});
    const std::uint32_t patch_columns = hf.width() / patch_side_;
    patch_ranges_.assign(std::size_t(patch_columns) * (hf.height() / patch_side_), {INFINITY, -INFINITY});
    for (std::uint32_t y = 0; y < hf.height(); ++y)
        for (std::uint32_t x = 0; x < hf.width(); ++x) {
            const float h = hf.data()[std::size_t(y) * hf.width() + x];
            height_range &r = patch_ranges_[(y / patch_side_) * patch_columns + x / patch_side_];
            r.lowest = std::min(r.lowest, h);
            r.highest = std::max(r.highest, h);
        }

    bind_texture(heights_unit, heights_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::uint32_t w = hf.width(), h = hf.height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, GLsizei(w), GLsizei(h), 0, GL_RED, GL_FLOAT, hf.data());
    // `aligned` holds the maxima of blocks that start at multiples of their
    // side; the level uploaded holds those of blocks centred there instead,
    // four aligned ones of half the side, so a vertex reads one texel.
    std::vector<float> aligned(hf.data(), hf.data() + std::size_t(w) * h), coarser, centred;
    GLint k = 0;
    while (w > 1 && h > 1) {
        ++k;
        const std::uint32_t cw = w / 2, ch = h / 2;
        coarser.resize(std::size_t(cw) * ch);
        centred.resize(std::size_t(cw) * ch);
        auto at = [&](std::uint32_t x, std::uint32_t y) {
            return aligned[std::size_t(y & (h - 1)) * w + (x & (w - 1))];
        };
        for (std::uint32_t y = 0; y < ch; ++y)
            for (std::uint32_t x = 0; x < cw; ++x) {
                coarser[std::size_t(y) * cw + x] =
                    std::max({at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1)});
                centred[std::size_t(y) * cw + x] =
                    std::max({at(2 * x - 1, 2 * y - 1), at(2 * x, 2 * y - 1), at(2 * x - 1, 2 * y), at(2 * x, 2 * y)});
            }
        glTexImage2D(GL_TEXTURE_2D, k, GL_R32F, GLsizei(cw), GLsizei(ch), 0, GL_RED, GL_FLOAT, centred.data());
        aligned.swap(coarser);
        w = cw;
        h = ch;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, k);
}

void gl_terrain::set_z_scale(float z_scale)
{
    if (z_scale != scene_.z_scale)
        sunlight_stale_ = true;
    scene_.z_scale = z_scale;
}

// One index list per level, on a grid of (cells + 3)^2 vertices: the patch's
// own and the rim around it.
void gl_terrain::build_patches()
{
    levels_.clear();
    std::vector<std::uint32_t> indices;
    for (std::uint32_t cells = patch_side_; cells >= 2 || (cells == patch_side_ && cells >= 1); cells /= 2) {
        const std::uint32_t side = cells + 3;
        const auto first = GLsizei(indices.size());
        for (std::uint32_t r = 0; r + 1 < side; ++r)
            for (std::uint32_t c = 0; c + 1 < side; ++c) {
                const std::uint32_t a = r * side + c, b = a + 1, d = a + side, e = d + 1;
                indices.insert(indices.end(), {a, d, b, b, d, e});
            }
        levels_.push_back({cells, first, GLsizei(indices.size()) - first});
        if (cells == 1)
            break;
    }
    glBindVertexArray(no_vertices_.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch_indices_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
}

// Both map programs read the heights, their size and scale, and one more texture.
void gl_terrain::use_with_heights(const gl_program &program, const char *texture_name, GLint unit,
                                  const gl_texture &texture)
{
    glUseProgram(program.get());
    bind_texture(heights_unit, heights_);
    bind_texture(texture_unit(unit), texture);
    glUniform1i(uniform(program, "heights"), heights_unit);
    glUniform1i(uniform(program, texture_name), unit);
    glUniform2i(uniform(program, "size"), GLint(scene_.width), GLint(scene_.height));
    glUniform1f(uniform(program, "z_scale"), scene_.z_scale);
}

void gl_terrain::relight()
{
    saved_target restore;
    glBindFramebuffer(GL_FRAMEBUFFER, sunlight_target_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sunlight_.get(), 0);
    glViewport(0, 0, GLsizei(scene_.width), GLsizei(scene_.height));
    glDisable(GL_DEPTH_TEST);

    use_with_heights(sunlight_program_, "colours", colours_unit, colours_);
    glUniform1f(uniform(sunlight_program_, "highest"), scene_.highest);
    glUniform3fv(uniform(sunlight_program_, "light"), 1, shader_.light);
    glUniform3fv(uniform(sunlight_program_, "sun"), 1, glm::value_ptr(sun_in_map(shader_)));
    glUniform1f(uniform(sunlight_program_, "intensity"), shader_.intensity);
    glUniform1f(uniform(sunlight_program_, "ambient"), 180.0f * shader_.intensity);
    glBindVertexArray(no_vertices_.get());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    sunlight_stale_ = false;
}

void gl_terrain::draw(const orbit_camera &camera, int width, int height)
{
    if (sunlight_stale_ && !levels_.empty())
        relight();
    glViewport(0, 0, width, height);
    const camera_view view = camera_matrices(camera, scene_, float(width) / float(std::max(height, 1)));
    const glm::vec3 sun_map = sun_in_map(shader_);
    const glm::vec3 sun_world(sun_map.x, sun_map.z, sun_map.y);
    glBindVertexArray(no_vertices_.get());
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    if (!levels_.empty())
        draw_terrain(view, height);

    // The sky last, on what the terrain left: no pixel is shaded twice.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(sky_program_.get());
    glUniformMatrix4fv(uniform(sky_program_, "inverse_view_projection"), 1, GL_FALSE,
                       glm::value_ptr(glm::inverse(view.projection * view.view)));
    glUniform3fv(uniform(sky_program_, "eye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(uniform(sky_program_, "sun"), 1, glm::value_ptr(sun_world));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
}

namespace
{

// Whether a box lies wholly outside one plane of the view.
bool outside_view(const glm::mat4 &view_projection, glm::vec3 low, glm::vec3 high)
{
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] =
            view_projection * glm::vec4(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            bool all_out = true;
            for (const glm::vec4 &c : corners)
                all_out = all_out && sign * c[axis] > c.w;
            if (all_out)
                return true;
        }
    return false;
}

} // namespace

void gl_terrain::draw_terrain(const camera_view &view, int viewport_height)
{
    glDepthFunc(GL_LESS);
    use_with_heights(terrain_program_, "sunlight", sunlight_unit, sunlight_);
    const float relief = scene_.highest - scene_.lowest;
    glUniform1f(uniform(terrain_program_, "rim_bottom"), scene_.lowest - std::max(1.0f, 0.02f * relief));
    const glm::mat4 view_projection = view.projection * view.view;
    glUniformMatrix4fv(uniform(terrain_program_, "view_projection"), 1, GL_FALSE, glm::value_ptr(view_projection));
    const GLint origin = uniform(terrain_program_, "origin"), cells = uniform(terrain_program_, "cells"),
                step = uniform(terrain_program_, "step"), level = uniform(terrain_program_, "level"),
                tile = uniform(terrain_program_, "tile");
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch_indices_.get());

    const float focal = float(viewport_height) / (2.0f * std::tan(glm::radians(vertical_field_of_view_degrees) / 2.0f));
    const std::uint32_t columns = scene_.width / patch_side_, rows = scene_.height / patch_side_;
    const float z = scene_.z_scale, side = float(patch_side_);
    for (int t = 0; t < scene_.tiles() * scene_.tiles(); ++t) {
        const glm::vec2 offset(float((t % scene_.tiles()) * scene_.width), float((t / scene_.tiles()) * scene_.height));
        glUniform2f(tile, offset.x, offset.y);
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < columns; ++c) {
                const height_range &range = patch_ranges_[std::size_t(r) * columns + c];
                const glm::vec3 low(offset.x + float(c) * side, std::min(range.lowest * z, range.highest * z) - 1.0f,
                                    offset.y + float(r) * side);
                const glm::vec3 high(low.x + side, std::max(range.lowest * z, range.highest * z) + 1.0f, low.z + side);
                if (outside_view(view_projection, low, high))
                    continue;
                const float distance = std::max(1.0f, glm::distance(view.eye, glm::clamp(view.eye, low, high)));
                std::size_t k = 0;
                while (k + 1 < levels_.size() && float(1u << (k + 1)) * focal / distance <= detail_pixels)
                    ++k;
                glUniform2i(origin, GLint(c * patch_side_), GLint(r * patch_side_));
                glUniform1i(cells, GLint(levels_[k].cells));
                glUniform1i(step, GLint(1u << k));
                glUniform1i(level, GLint(k));
                glDrawElements(GL_TRIANGLES, levels_[k].index_count, GL_UNSIGNED_INT,
                               reinterpret_cast<const void *>(std::uintptr_t(levels_[k].first_index) * 4));
            }
    }
}

} // namespace v_gui
