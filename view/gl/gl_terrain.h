#pragma once

#include <cstdint>
#include <vector>

#include "terrain/heightfield.h"
#include "view/gl/gl_handle.h"
#include "view/gl/orbit_camera.h"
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

    explicit gl_terrain(const lambertShader &shader);

    // Takes a copy of the heights to draw from now on.
    void set_heights(const terrainutil::heightfield &hf);
    void set_z_scale(float z_scale);
    void set_tiled(bool tiled) { scene_.tiled = tiled; }
    const terrain_scene &scene() const { return scene_; }

    // Draws into the framebuffer bound now, filling a viewport of width x
    // height pixels from its corner.
    void draw(const orbit_camera &camera, int width, int height);

  private:
    struct patch_level {
        std::uint32_t cells;
        GLsizei first_index;
        GLsizei index_count;
    };
    struct height_range {
        float lowest, highest;
    };

    void build_patches();
    void upload_heights(const terrainutil::heightfield &hf);
    void use_with_heights(const gl_program &program, const char *texture_name, GLint unit, const gl_texture &texture);
    void relight();
    void draw_terrain(const camera_view &view, int viewport_height);

    const lambertShader &shader_;
    terrain_scene scene_;
    gl_program sunlight_program_, sky_program_, terrain_program_;
    gl_vertex_array no_vertices_;
    gl_texture heights_, colours_, sunlight_;
    gl_framebuffer sunlight_target_;
    gl_buffer patch_indices_;
    std::uint32_t patch_side_ = 0;
    // Level k draws a patch in cells of 2^k samples, from mip level k.
    std::vector<patch_level> levels_;
    // Per patch, row by row: the heights it spans.
    std::vector<height_range> patch_ranges_;
    bool sunlight_stale_ = true;
};

} // namespace v_gui
