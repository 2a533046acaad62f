#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image_buffer.h"
#include "script/list_op.h"
#include "script/script_object.h"
#include "terrain/heightfield.h"
#include "terrain/sculpt/brush.h"
#include "terrain/tools/tool_base.h"
#include "view/lambert_shader.h"
#include "view/point_capture_target.h"
#include "view/view_commands.h"
#include "workspace/live_heights.h"
#include "workspace/sculpt_commands.h"
#include "workspace/terrain_size.h"

namespace v_gui
{

inline constexpr const char *view_object_name = "bitmap-editor-view";

// The view's registry entry where the view is not a script object itself:
// it has no properties, and applying it does nothing.
class inert_view_object : public terrainscript::script_object
{
  public:
    void properties_changed() override {}
};

// Everything the editor works on: the shader and its colours, the view's
// registry entry, the two view commands, the heightfield (published through
// hfMgr), the 1025 x 1025 terrain image and the tools (the seven, then the erosion
// models beside them), registered with
// the engine and the object manager and attached to the set's run control. The terrain view and vellacor-cli build
// it the same way; it stays alive as long as they run.
class working_set
{
  public:
    // Builds in the terrain view's order, overwriting any entries of the same
    // names. `view_object` is entered as "bitmap-editor-view"; without one the
    // set's own inert object is. The terrain starts flat at 100.0 at `size`;
    // std::bad_alloc, with nothing registered, when there is no room for it.
    explicit working_set(point_capture_target &view, terrainscript::script_object *view_object = nullptr,
                         terrain_size size = {});
    working_set(const working_set &) = delete;
    working_set &operator=(const working_set &) = delete;
    // Withdraws every registration that still refers to this set, so that
    // nothing is left pointing at it.
    ~working_set();

    lambertShader shader;
    std::unique_ptr<getmousepoint_op> mousepoint_op;
    std::unique_ptr<refreshbmpview_op> refresh_op;
    std::unique_ptr<terrainscript::list_op> list_op;
    std::unique_ptr<terrainutil::heightfield> hf;
    std::unique_ptr<platform::image_buffer> bitmap;
    // Copies of the heights between the iterations of a run, for a view
    // that follows it; before the control, which tells it of iterations.
    live_heights live;
    // Every tool runs under it: cancelling and watching runs go through it.
    terraintool::run_control control;
    // In registry order: "cf-builder" first, the seven, then the erosion models.
    std::vector<std::unique_ptr<terraintool::tool_base>> tools;
    // "brush" and "mask", which confines every run of the set's control, and
    // the commands that paint with them.
    terrainutil::brush brush;
    terrainutil::mask mask;
    std::unique_ptr<sculpt_commands> sculpting;

  private:
    inert_view_object own_view_object_;
    terrainscript::script_object *view_object_;
};

} // namespace v_gui
