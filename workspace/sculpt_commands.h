#pragma once

#include <utility>
#include <vector>

#include "script/engine.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/mask.h"
#include "terrain/tools/run_control.h"

namespace v_gui
{

inline constexpr const char *stroke_keyword = "stroke";

// stroke X,Y X,Y ...: dabs the brush along the polyline through the points,
// as one run of its own (one undo step named "stroke").
class stroke_op : public terrainscript::engine_functor_op
{
  public:
    stroke_op(terraintool::run_control &control, const terrainutil::brush &brush);

    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terraintool::run_control &control_;
    const terrainutil::brush &brush_;
};

// mask-paint X,Y ... and mask-erase X,Y ...: paint the mask's painted layer
// in or out along the polyline, with the brush's radius, hardness and spacing.
class mask_paint_op : public terrainscript::engine_functor_op
{
  public:
    mask_paint_op(terrainutil::mask &mask, const terrainutil::brush &brush, bool erase);
    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terrainutil::mask &mask_;
    const terrainutil::brush &brush_;
    bool erase_;
};

// mask-clear: the painted layer lets nothing through.
class mask_clear_op : public terrainscript::engine_functor_op
{
  public:
    explicit mask_clear_op(terrainutil::mask &mask);
    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terrainutil::mask &mask_;
};

// mask-save "PATH" and mask-load "PATH": the painted layer as a 16-bit grey
// PNG of the map's size.
class mask_file_op : public terrainscript::engine_functor_op
{
  public:
    mask_file_op(terrainutil::mask &mask, bool load);
    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terrainutil::mask &mask_;
    bool load_;
};

// The sculpting commands, as the working set registers them.
struct sculpt_commands {
    sculpt_commands(terraintool::run_control &control, const terrainutil::brush &brush, terrainutil::mask &mask);

    stroke_op stroke;
    mask_paint_op mask_paint, mask_erase;
    mask_clear_op mask_clear;
    mask_file_op mask_save, mask_load;

    // Keyword and command, for registering and withdrawing them.
    std::vector<std::pair<const char *, terrainscript::engine_functor_op *>> keywords();
};

} // namespace v_gui
