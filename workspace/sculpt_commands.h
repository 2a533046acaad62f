#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/engine.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/mask.h"
#include "terrain/tools/run_control.h"
#include "workspace/session_lines.h"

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

// The lines that paint the mask's painted layer from nothing, kept up as the
// mask commands change the layer, for the runs that read it.
class painted_mask_lines
{
  public:
    // The layer starts afresh: cleared (no lines) or loaded (its line).
    void restart(std::string lines = {}) { lines_ = std::make_shared<const std::string>(std::move(lines)); }
    void add(const std::string &lines) { lines_ = std::make_shared<const std::string>(*lines_ + lines); }
    const std::shared_ptr<const std::string> &lines() const { return lines_; }

  private:
    // Never changed in place: the steps that read a layer keep its lines.
    std::shared_ptr<const std::string> lines_ = std::make_shared<const std::string>();
};

// mask-paint X,Y ... and mask-erase X,Y ...: paint the mask's painted layer
// in or out along the polyline, with the brush's radius, hardness and spacing.
class mask_paint_op : public terrainscript::engine_functor_op
{
  public:
    mask_paint_op(terrainutil::mask &mask, const terrainutil::brush &brush, bool erase, painted_mask_lines &record);
    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terrainutil::mask &mask_;
    const terrainutil::brush &brush_;
    bool erase_;
    painted_mask_lines &record_;
};

// mask-clear: the painted layer lets nothing through.
class mask_clear_op : public terrainscript::engine_functor_op
{
  public:
    mask_clear_op(terrainutil::mask &mask, painted_mask_lines &record);
    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terrainutil::mask &mask_;
    painted_mask_lines &record_;
};

// mask-save "PATH" and mask-load "PATH": the painted layer as a 16-bit grey
// PNG of the map's size. A comment "# crc32 XXXXXXXX" after a loaded path
// warns when the file is not the one a session loaded.
class mask_file_op : public terrainscript::engine_functor_op
{
  public:
    mask_file_op(terrainutil::mask &mask, bool load, painted_mask_lines &record);
    void operator()(terrainscript::engine &e, std::string &args) override;

  private:
    terrainutil::mask &mask_;
    bool load_;
    painted_mask_lines &record_;
};

// The sculpting commands, as the working set registers them.
class sculpt_commands
{
    // Built before the mask commands, which keep it up.
    painted_mask_lines painted_;
    const terrainutil::mask &mask_;

  public:
    sculpt_commands(terraintool::run_control &control, const terrainutil::brush &brush, terrainutil::mask &mask);

    stroke_op stroke;
    mask_paint_op mask_paint, mask_erase;
    mask_clear_op mask_clear;
    mask_file_op mask_save, mask_load;

    // Keyword and command, for registering and withdrawing them.
    std::vector<std::pair<const char *, terrainscript::engine_functor_op *>> keywords();

    // How the mask confines a run on `hf` now, as lines; under the engine's lock.
    mask_lines confining_lines(const terrainutil::heightfield &hf) const;
};

} // namespace v_gui
