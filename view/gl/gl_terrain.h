#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "terrain/heightfield.h"
#include "view/gl/gl_handle.h"
#include "view/gl/height_pyramid.h"
#include "view/gl/orbit_camera.h"
#include "view/gl/terrain_renderer.h"
#include "view/lambert_shader.h"

namespace v_gui
{

// The OpenGL side of terrain_renderer, kept apart so that code that includes
// Qt's OpenGL headers never meets libepoxy's.
class gl_terrain
{
  public:
    // The grid comes in square patches of this many samples a side (fewer on
    // a smaller map). Each patch is drawn as coarse as it may be while a cell
    // stays within `detail_pixels` on the screen; colour and light keep
    // every sample whatever the grid.
    static constexpr std::uint32_t patch_samples = 128;
    static constexpr float detail_pixels = 4.0f;
    // A bigger map sends every second, fourth... sample, so that its
    // textures stay within a few tens of MiB.
    static constexpr std::uint32_t max_texture_side = 4096;

    explicit gl_terrain(const lambertShader &shader);

    // Takes a copy of the heights to draw from now on.
    void set_heights(const terrainutil::heightfield &hf);
    void set_z_scale(float z_scale);
    void set_tiled(bool tiled) { scene_.tiled = tiled; }
    void set_tint(const std::uint32_t *argb);
    void set_brush_ring(std::optional<brush_ring> ring) { ring_ = ring; }
    const terrain_scene &scene() const { return scene_; }

    // Draws into the framebuffer bound now, filling a viewport of width x
    // height pixels from its corner.
    void draw(const orbit_camera &camera, int width, int height);

  private:
    struct index_range {
        GLsizei first, count;
    };
    // The rim's sides, in the order of patch_neighbours.
    enum side { west, east, north, south };
    struct patch_level {
        std::uint32_t cells;
        index_range ground;
        std::array<index_range, 4> rim;
    };
    struct drawn_patch {
        float distance;
        // Of the patches of the shown area.
        std::uint32_t column, row;
        int level;
    };

    void build_patches();
    void upload_heights(const terrainutil::heightfield &hf);
    void use_with_heights(const gl_program &program, const char *texture_name, GLint unit, const gl_texture &texture);
    void relight();
    void draw_terrain(const camera_view &view, int viewport_height);
    std::vector<drawn_patch> patches_in_view(const camera_view &view, int viewport_height) const;
    bool above_ground(glm::vec3 eye) const;
    glm::vec3 patch_corner(std::uint32_t column, std::uint32_t row) const;

    const lambertShader &shader_;
    terrain_scene scene_;
    gl_program sunlight_program_, sky_program_, terrain_program_;
    gl_vertex_array no_vertices_;
    gl_texture heights_, colours_, sunlight_, tint_;
    gl_framebuffer sunlight_target_;
    gl_buffer patch_indices_;
    // Map samples between two texels of the height texture's level 0.
    std::uint32_t spacing_ = 1;
    // Texels a side of a patch, and patches a side of the map.
    std::uint32_t patch_side_ = 0, patch_columns_ = 0, patch_rows_ = 0;
    // Level k draws a patch in cells of 2^k texels, from mip level k.
    std::vector<patch_level> levels_;
    std::vector<patch_bounds> patch_bounds_;
    bool sunlight_stale_ = true;
    std::optional<brush_ring> ring_;
    bool tinted_ = false;
};

} // namespace v_gui
