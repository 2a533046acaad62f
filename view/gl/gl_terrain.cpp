/*
 * Draws a height field as sunlit ground under a sky, from textures and one index buffer, with no
 * vertex attributes. New heights are uploaded with their mipmaps and patch bounds, and a new size
 * also rebuilds the patch indices. New heights or a new z scale mark the sunlight stale, and the
 * next draw renders it into its own texture before using it. Each draw then picks the patches in
 * view and their level of detail, draws them near to far, and fills what is left with sky. Uploads
 * and draws need the constructor's context current.
 */
#include "view/gl/gl_terrain.h"

#include <algorithm>
#include <array>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "view/gl/terrain_shaders.h"

namespace v_gui
{

namespace
{

// One number serves both as the offset from GL_TEXTURE0 when binding and as the sampler uniform's
// value, so the two cannot disagree: tint_unit is GL_TEXTURE3 and the sampler gets 3.
enum texture_unit : GLint { heights_unit = 0, colours_unit = 1, sunlight_unit = 2, tint_unit = 3 };

// A name the linked program does not use gives -1, which the glUniform calls ignore, so a misspelt
// name raises no error.
GLint uniform(const gl_program &program, const char *name)
{
    return glGetUniformLocation(program.get(), name);
}

// Leaves `unit` active with the texture bound, so the glTexParameteri and glTexImage2D calls that
// follow act on this texture.
void bind_texture(texture_unit unit, const gl_texture &texture)
{
    glActiveTexture(GL_TEXTURE0 + GLenum(unit));
    glBindTexture(GL_TEXTURE_2D, texture.get());
}

// Applies to the texture bound last. `filter` must not be a mipmap filter, because the textures
// set up through here have only level 0 and would be incomplete with one.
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
    // A light of (1, 2, 3) gives (-2, -1, 3): the first two swap places and change sign, the
    // height stays.
    return {-shader.light[1], -shader.light[0], shader.light[2]};
}

// What the draw changes and the caller's framebuffer and viewport expect back.
class saved_target
{
  public:
    // The binding is read from the context because the caller may be drawing into a framebuffer
    // other than 0.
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
    // A copy would restore the target a second time, at the end of its own life.
    saved_target(const saved_target &) = delete;
    saved_target &operator=(const saved_target &) = delete;

  private:
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {};
};

// Where the rim hangs down to: below the lowest ground.
float rim_bottom(const terrain_scene &scene)
{
    // With ground from 10 to 210 the rim ends at 10 - 4 = 6; flat ground at 10 still gets a drop
    // of 1, ending at 9.
    return scene.lowest - std::max(1.0f, 0.02f * (scene.highest - scene.lowest));
}

} // namespace

gl_terrain::gl_terrain(const lambertShader &shader) : shader_(shader)
{
    // Checked before anything is created, so an old driver is reported by version and not by a
    // shader error.
    require_gl_33();
    sunlight_program_ = build_program("sunlight", shaders::full_screen_vertex, shaders::sunlight_fragment);
    sky_program_ = build_program("sky", shaders::full_screen_vertex, shaders::sky_fragment);
    terrain_program_ = build_program("terrain", shaders::terrain_vertex, shaders::terrain_fragment);
    no_vertices_ = new_vertex_array();
    heights_ = new_texture();
    colours_ = new_texture();
    sunlight_ = new_texture();
    tint_ = new_texture();
    sunlight_target_ = new_framebuffer();
    patch_indices_ = new_buffer();

    // The colour table as RGB, one texel per entry.
    std::vector<std::uint8_t> rgb;
    // The first and third bytes change places to suit GL_RGBA: an entry 10, 20, 30 is stored as
    // 30, 20, 10, 255.
    for (const auto &entry : shader_.colormap)
        rgb.insert(rgb.end(), {entry[2], entry[1], entry[0], 255});
    bind_texture(colours_unit, colours_);
    // Nearest sampling returns an entry as it stands; linear would mix neighbouring entries of the
    // table.
    set_sampling(GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(shader_.colormap.size()), 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgb.data());
    // Gives the tint texture an image and clears tinted_, so drawing works before a tint is set.
    set_tint(nullptr);
}

// Null removes the tint. Otherwise `argb` must hold scene_.width times scene_.height pixels, row
// by row, and the heights must be set already, since scene_ and spacing_ decide what is read. The
// pixels are copied to the texture before this returns.
void gl_terrain::set_tint(const std::uint32_t *argb)
{
    bind_texture(tint_unit, tint_);
    set_sampling(GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    tinted_ = argb != nullptr;
    if (!argb) {
        // One transparent texel keeps the texture complete for the sampler, which stays bound
        // while nothing is tinted.
        const std::uint32_t none = 0;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &none);
        return;
    }
    // As many texels as the heights have.
    const std::uint32_t w = scene_.width / spacing_, h = scene_.height / spacing_;
    std::vector<std::uint32_t> texels(std::size_t(w) * h);
    // Takes every spacing_-th pixel of every spacing_-th row, without averaging. With a width of 8
    // and a spacing of 2, texel (1, 1) comes from argb[1 * 2 * 8 + 1 * 2] = argb[18].
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            texels[std::size_t(y) * w + x] = argb[std::size_t(y) * spacing_ * scene_.width + std::size_t(x) * spacing_];
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(w), GLsizei(h), 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 texels.data());
}

void gl_terrain::set_heights(const terrainutil::heightfield &hf)
{
    // Compared before scene_ is replaced. The test for empty levels_ makes the first call build
    // everything even if the sizes happen to match.
    const bool resized = hf.width() != scene_.width || hf.height() != scene_.height || levels_.empty();
    scene_ = scene_of(hf, scene_.z_scale, scene_.tiled);
    // Must come before the block below, which uses the spacing_ and patch_side_ set here.
    upload_heights(hf);
    if (resized) {
        bind_texture(sunlight_unit, sunlight_);
        set_sampling(GL_LINEAR);
        // Only reserves storage, one texel per height texel; relight fills it before the next
        // terrain is drawn.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(hf.width() / spacing_), GLsizei(hf.height() / spacing_), 0,
                     GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        build_patches();
    }
    sunlight_stale_ = true;
}

// Sets the patch layout together with the texture, so the two always describe the same heights.
// Patches are counted in texels of the finest uploaded level, while bound_patches is given the
// side in samples of `hf`: a patch of 64 texels at spacing 2 covers 128 samples.
void gl_terrain::upload_heights(const terrainutil::heightfield &hf)
{
    const height_pyramid pyramid = build_height_pyramid(hf, max_texture_side);
    const height_level &base = pyramid.levels.front();
    spacing_ = pyramid.spacing;
    // A map smaller than patch_samples gets a smaller patch, so there is at least one patch each
    // way.
    patch_side_ = std::min({patch_samples, base.width, base.height});
    patch_columns_ = base.width / patch_side_;
    patch_rows_ = base.height / patch_side_;
    patch_bounds_ = bound_patches(hf, patch_side_ * spacing_);

    bind_texture(heights_unit, heights_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (std::size_t k = 0; k < pyramid.levels.size(); ++k) {
        const height_level &level = pyramid.levels[k];
        glTexImage2D(GL_TEXTURE_2D, GLint(k), GL_R32F, GLsizei(level.width), GLsizei(level.height), 0, GL_RED, GL_FLOAT,
                     level.heights.data());
    }
    // The default maximum level is far higher, and a chain that stops short of 1 by 1 would then
    // make the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(pyramid.levels.size() - 1));
}

void gl_terrain::set_z_scale(float z_scale)
{
    // The sunlight is computed from the scaled heights, so a new scale outdates it; setting the
    // same scale again costs nothing.
    if (z_scale != scene_.z_scale)
        sunlight_stale_ = true;
    scene_.z_scale = z_scale;
}

// Per level, on a grid of (cells + 3)^2 vertices, the patch's own cells and
// each side of the rim around it (its corners would draw nothing).
void gl_terrain::build_patches()
{
    levels_.clear();
    std::vector<std::uint32_t> indices;
    // Each level halves the cells along a side: a side of 8 gives levels of 8, 4 and 2. The second
    // half of the condition serves a side of 1, which would otherwise get no level and never be
    // drawn.
    for (std::uint32_t cells = patch_side_; cells >= 2 || (cells == patch_side_ && cells >= 1); cells /= 2) {
        const std::uint32_t side = cells + 3;
        // Appends two triangles per cell and returns their place in the shared index list. With 2
        // cells a grid row has 5 vertices, so the first ground cell has a = 6, b = 7, d = 11, e =
        // 12 and gives 6, 11, 7 and 7, 11, 12. The winding is the same in every cell, which the
        // face culling in draw_terrain relies on.
        auto add_cells = [&](std::uint32_t first_row, std::uint32_t rows, std::uint32_t first_column,
                             std::uint32_t columns) {
            const auto first = GLsizei(indices.size());
            for (std::uint32_t r = first_row; r < first_row + rows; ++r)
                for (std::uint32_t c = first_column; c < first_column + columns; ++c) {
                    const std::uint32_t a = r * side + c, b = a + 1, d = a + side, e = d + 1;
                    indices.insert(indices.end(), {a, d, b, b, d, e});
                }
            return index_range{first, GLsizei(indices.size()) - first};
        };
        // Row 0 and column 0 of the grid belong to the rim, so the ground starts at 1 and the far
        // rim sides at cells + 1.
        patch_level level{cells, add_cells(1, cells, 1, cells), {}};
        level.rim[west] = add_cells(1, cells, 0, 1);
        level.rim[east] = add_cells(1, cells, cells + 1, 1);
        level.rim[north] = add_cells(0, 1, 1, cells);
        level.rim[south] = add_cells(cells + 1, 1, 1, cells);
        levels_.push_back(level);
        if (cells == 1)
            break;
    }
    // The index buffer binding is part of the vertex array's state, so the array is bound first.
    glBindVertexArray(no_vertices_.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch_indices_.get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
}

// Both map programs read the heights, the texture's size, the scale and the
// samples per texel, and one more texture.
void gl_terrain::use_with_heights(const gl_program &program, const char *texture_name, GLint unit,
                                  const gl_texture &texture)
{
    // The program must be current before the uniforms are set, because glUniform writes to the
    // current one.
    glUseProgram(program.get());
    bind_texture(heights_unit, heights_);
    bind_texture(texture_unit(unit), texture);
    glUniform1i(uniform(program, "heights"), heights_unit);
    glUniform1i(uniform(program, texture_name), unit);
    // The size is in texels of the uploaded heights, not in samples of the map.
    glUniform2i(uniform(program, "size"), GLint(scene_.width / spacing_), GLint(scene_.height / spacing_));
    glUniform1f(uniform(program, "z_scale"), scene_.z_scale);
    glUniform1f(uniform(program, "spacing"), float(spacing_));
}

// Renders the sunlight of the whole map into sunlight_, one fragment per texel, from the heights
// and the colour table. It needs heights to be set; draw checks that through levels_.
void gl_terrain::relight()
{
    // Its destructor gives the caller's framebuffer and viewport back when this returns, so draw
    // goes on into the right target.
    saved_target restore;
    glBindFramebuffer(GL_FRAMEBUFFER, sunlight_target_.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sunlight_.get(), 0);
    glViewport(0, 0, GLsizei(scene_.width / spacing_), GLsizei(scene_.height / spacing_));
    // Left off here; draw turns it on again before the terrain.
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

// Draws into the framebuffer bound by the caller. Only the depth is cleared, since terrain and sky
// together cover the view; without heights only the sky is drawn.
void gl_terrain::draw(const orbit_camera &camera, int width, int height)
{
    if (sunlight_stale_ && !levels_.empty())
        relight();
    glViewport(0, 0, width, height);
    const camera_view view = camera_matrices(camera, scene_, float(width) / float(std::max(height, 1)));
    const glm::vec3 sun_map = sun_in_map(shader_);
    // The world has its height in y, so the map's row and height change places: (-2, -1, 3)
    // becomes (-2, 3, -1).
    const glm::vec3 sun_world(sun_map.x, sun_map.z, sun_map.y);
    glBindVertexArray(no_vertices_.get());
    glEnable(GL_DEPTH_TEST);
    // glClear obeys the depth mask, so writing must be on before the clear.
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
    // Handed back switched on, so a later depth clear by the caller takes effect.
    glDepthMask(GL_TRUE);
}

namespace
{

// Whether a box lies wholly outside one plane of the view.
bool outside_view(const glm::mat4 &view_projection, glm::vec3 low, glm::vec3 high)
{
    // The bits of i choose the corner: i = 5 takes high x, low y, high z.
    glm::vec4 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] =
            view_projection * glm::vec4(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z, 1.0f);
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            bool all_out = true;
            // In clip space a point is inside while each coordinate lies between -w and w. All
            // eight corners must fail the same plane, so a box near a corner of the view may be
            // kept though it is not visible, but a visible one is never dropped.
            for (const glm::vec4 &c : corners)
                all_out = all_out && sign * c[axis] > c.w;
            if (all_out)
                return true;
        }
    return false;
}

} // namespace

std::vector<gl_terrain::drawn_patch> gl_terrain::patches_in_view(const camera_view &view, int viewport_height) const
{
    const glm::mat4 view_projection = view.projection * view.view;
    // Pixels covered by one unit at distance one: a view 800 high with a field of 90 degrees would
    // give 800 / (2 * 1) = 400.
    const float focal = float(viewport_height) / (2.0f * std::tan(glm::radians(vertical_field_of_view_degrees) / 2.0f));
    const float z = scene_.z_scale, bottom = rim_bottom(scene_) * z;
    std::vector<drawn_patch> drawn;
    for (std::uint32_t r = 0; r < patch_rows_ * std::uint32_t(scene_.tiles()); ++r)
        for (std::uint32_t c = 0; c < patch_columns_ * std::uint32_t(scene_.tiles()); ++c) {
            drawn_patch p{0.0f, c, r, 0};
            // Repeated copies of the map share one set of bounds, hence the remainders.
            const patch_bounds &bounds =
                patch_bounds_[std::size_t(r % patch_rows_) * patch_columns_ + c % patch_columns_];
            const glm::vec3 corner = patch_corner(c, r), across = patch_corner(c + 1, r + 1);
            const float reach = bounds.reach.highest * z;
            // The box goes down to the rim's bottom so that a patch showing only its rim is kept.
            // Taking min and max keeps it upright when a negative scale turns the ground over.
            if (outside_view(view_projection, {corner.x, std::min(bottom, reach), corner.z},
                             {across.x, std::max(bottom, reach), across.z}))
                continue;
            const height_range &own = bounds.own;
            const glm::vec3 low(corner.x, std::min(own.lowest * z, own.highest * z) - 1.0f, corner.z);
            const glm::vec3 high(across.x, std::max(own.lowest * z, own.highest * z) + 1.0f, across.z);
            // Distance to the nearest point of the patch's box. It is 0 with the eye inside, so it
            // is held at 1 or more for the division below.
            p.distance = std::max(1.0f, glm::distance(view.eye, glm::clamp(view.eye, low, high)));
            // Goes coarser while the next level's sample step still covers no more than
            // detail_pixels on screen. With spacing 1, focal 1000 and distance 2000, steps of 2, 4
            // and 8 cover 1, 2 and 4 pixels, so a limit of 2 would choose level 2, if there are
            // that many levels.
            while (std::size_t(p.level) + 1 < levels_.size() &&
                   float(spacing_ << (p.level + 1)) * focal / p.distance <= detail_pixels)
                ++p.level;
            drawn.push_back(p);
        }
    return drawn;
}

// The patch's corner nearest the map's origin, in the world, on the ground plane.
glm::vec3 gl_terrain::patch_corner(std::uint32_t column, std::uint32_t row) const
{
    const float side = float(patch_side_ * spacing_);
    return {float(column) * side, 0.0f, float(row) * side};
}

// Whether the eye is above every triangle drawn under it: then no ray meets
// the ground's underside before its top.
bool gl_terrain::above_ground(glm::vec3 eye) const
{
    const float z = scene_.z_scale;
    // A negative scale makes the lowest ground the highest, so both ends are compared.
    auto top = [z](const height_range &r) { return std::max(r.lowest * z, r.highest * z); };
    const float side = float(patch_side_ * spacing_);
    const float columns = float(patch_columns_ * std::uint32_t(scene_.tiles())),
                rows = float(patch_rows_ * std::uint32_t(scene_.tiles()));
    // Beyond the map the eye is held against the highest ground anywhere. This also keeps negative
    // positions away from the unsigned casts below.
    if (!(eye.x >= 0.0f && eye.z >= 0.0f && eye.x < columns * side && eye.z < rows * side))
        return eye.y > top({scene_.lowest, scene_.highest});
    // With a side of 128 and 4 patch columns, an eye at x = 700 is over column 5, which is column
    // 1 of the second copy.
    const auto c = std::uint32_t(eye.x / side) % patch_columns_, r = std::uint32_t(eye.z / side) % patch_rows_;
    return eye.y > top(patch_bounds_[std::size_t(r) * patch_columns_ + c].reach);
}

// Expects no_vertices_ bound and the depth test on, as draw leaves them. Uniforms shared by the
// patches are set once, those that differ are set in the last loop.
void gl_terrain::draw_terrain(const camera_view &view, int viewport_height)
{
    // Set for each draw because the sky pass leaves GL_LEQUAL behind.
    glDepthFunc(GL_LESS);
    use_with_heights(terrain_program_, "sunlight", sunlight_unit, sunlight_);
    glUniform1f(uniform(terrain_program_, "rim_bottom"), rim_bottom(scene_));
    glUniformMatrix4fv(uniform(terrain_program_, "view_projection"), 1, GL_FALSE,
                       glm::value_ptr(view.projection * view.view));
    const GLint origin = uniform(terrain_program_, "origin"), cells = uniform(terrain_program_, "cells"),
                step = uniform(terrain_program_, "step"), level = uniform(terrain_program_, "level"),
                tile = uniform(terrain_program_, "tile");
    bind_texture(tint_unit, tint_);
    glUniform1i(uniform(terrain_program_, "tint"), tint_unit);
    glUniform1i(uniform(terrain_program_, "tinted"), tinted_);
    // Without a ring the shader gets a radius of 0.
    const brush_ring ring = ring_.value_or(brush_ring{0.0f, 0.0f, 0.0f});
    glUniform3f(uniform(terrain_program_, "brush"), ring.x, ring.y, ring.radius);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, patch_indices_.get());

    std::vector<drawn_patch> drawn = patches_in_view(view, viewport_height);
    // Nearest first: the depth test then spares the shading of what they hide.
    std::sort(drawn.begin(), drawn.end(),
              [](const drawn_patch &a, const drawn_patch &b) { return a.distance < b.distance; });
    const std::uint32_t columns = patch_columns_ * std::uint32_t(scene_.tiles()),
                        rows = patch_rows_ * std::uint32_t(scene_.tiles());
    // -1 equals no level, so a neighbour that is not drawn always calls for a rim.
    std::vector<int> level_at(std::size_t(columns) * rows, -1);
    for (const drawn_patch &p : drawn)
        level_at[std::size_t(p.row) * columns + p.column] = p.level;
    // A rim closes the gap to a neighbour drawn coarser or finer, or not at
    // all; between patches of one level the heights meet exactly.
    auto needs_rim = [&](const drawn_patch &p, side s) {
        const int dc = s == west ? -1 : s == east ? 1 : 0, dr = s == north ? -1 : s == south ? 1 : 0;
        // Signed 64-bit positions let the column west of 0 be -1 instead of wrapping round; the
        // range test must come before level_at is read.
        const std::int64_t c = std::int64_t(p.column) + dc, r = std::int64_t(p.row) + dr;
        return c < 0 || r < 0 || c >= columns || r >= rows ||
               level_at[std::size_t(r) * columns + std::size_t(c)] != p.level;
    };

    // From below the ground its underside may be what the eye sees, so culling stays off there.
    if (above_ground(view.eye)) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    }
    // With an index buffer bound, OpenGL takes the pointer as a byte offset: index 24 becomes 96.
    auto offset_of = [](index_range range) {
        return reinterpret_cast<const void *>(std::uintptr_t(range.first) * sizeof(std::uint32_t));
    };
    for (const drawn_patch &p : drawn) {
        const patch_level &l = levels_[std::size_t(p.level)];
        // Room for the ground and four rim sides; only the first `ranges` entries are handed to
        // OpenGL.
        std::array<GLsizei, 5> counts{l.ground.count};
        std::array<const void *, 5> firsts{offset_of(l.ground)};
        GLsizei ranges = 1;
        for (side s : {west, east, north, south})
            if (needs_rim(p, s)) {
                counts[std::size_t(ranges)] = l.rim[s].count;
                firsts[std::size_t(ranges++)] = offset_of(l.rim[s]);
            }
        // Splits a drawn patch into its place on the map and its copy: with 4 patch columns,
        // column 6 is map column 2, shifted by one map width.
        const glm::uvec2 map_patch(p.column % patch_columns_, p.row % patch_rows_);
        glUniform2f(tile, float((p.column / patch_columns_) * scene_.width),
                    float((p.row / patch_rows_) * scene_.height));
        glUniform2i(origin, GLint(map_patch.x * patch_side_), GLint(map_patch.y * patch_side_));
        glUniform1i(cells, GLint(l.cells));
        // The step between vertices in texels of the finest level: 4 at level 2.
        glUniform1i(step, GLint(1u << p.level));
        glUniform1i(level, p.level);
        glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, firsts.data(), ranges);
    }
    // Switched off again so that the sky and the caller's drawing are not culled.
    glDisable(GL_CULL_FACE);
}

} // namespace v_gui
