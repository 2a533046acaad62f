/*
 * Runs the commands that paint the terrain or the mask with the brush, and those that clear, save
 * and load the mask's painted layer. Painting commands first get their points from brush_points(),
 * which has already reported the reason when it returns nothing. A stroke changes the terrain
 * inside a guarded run, after its replay lines have gone to the observer. The commands that change
 * the painted layer share one record and update it with the layer, so that replaying the record's
 * lines paints the same layer again.
 */
#include "workspace/sculpt_commands.h"

#include <optional>

#include "terrain/sculpt/mask_file.h"
#include "terrain/sculpt/stroke_path.h"
#include "terrain/tools/guarded_run.h"
#include "terrain/tools/run_guards.h"
#include "workspace/quoted_operand.h"
#include "workspace/session_lines.h"

namespace v_gui
{

namespace
{

const char *const stroke_usage =
    "usage: stroke X,Y X,Y ...\n\n  stroke paints with the brush along the line through the points, in samples, "
    "wrapping at the edges: one dab every spacing times radius.  The brush's mode says what a dab does: raise, "
    "lower, smooth, flatten (towards the height under the first point) or erode.  One stroke is one undo step.\n\n"
    "see use \"brush\"\n";

const char *const mask_paint_usage =
    "usage: mask-paint X,Y X,Y ...\n       mask-erase X,Y X,Y ...\n\n  mask-paint paints the mask in along the line "
    "through the points, with the brush's radius, hardness and spacing; mask-erase paints it out.  While the mask's "
    "source is \"painted\", runs and strokes change the terrain only where it is painted.\n\nsee mask-clear\n";
const char *const mask_clear_usage = "usage: mask-clear\n\n  mask-clear erases all of the painted mask.\n";
const char *const mask_file_usage =
    "usage: mask-save \"PATH\"\n       mask-load \"PATH\"\n\n  mask-save writes the painted mask as a 16-bit grey "
    "PNG of the map's size, 0 out and 65535 in; mask-load reads one back.  A comment \"# crc32 XXXXXXXX\" after "
    "the path, as a saved session writes it, warns when the file is no longer the one the session loaded.\n";

// The points of a line that paints with the brush, or nothing when the line
// or the brush is refused, with one line saying why.
std::optional<std::vector<platform::point>> brush_points(const char *keyword, const std::string &args,
                                                         const terrainutil::brush &brush)
{
    std::string error;
    auto points = terrainutil::parse_stroke_points(args, error);
    // The brush's refusal is empty when it accepts the points. Its reason goes into the same
    // `error` as a parse failure, but with "brush " in front, so the message tells which of the
    // two was at fault.
    if (points && !(error = brush.refusal(*points)).empty()) {
        error = "brush " + error;
        points.reset();
    }
    if (!points)
        terraintool::refuse_run(keyword, error);
    return points;
}

} // namespace

// Keeps references to the control and the brush: a stroke uses the brush as it is when the command
// runs, and both must outlive this object.
stroke_op::stroke_op(terraintool::run_control &control, const terrainutil::brush &brush)
    : control_(control), brush_(brush)
{
    usage = stroke_usage;
}

void stroke_op::operator()(terrainscript::engine &, std::string &args)
{
    const auto points = brush_points(stroke_keyword, args, brush_);
    if (!points)
        return;
    terrainutil::heightfield &hf = *hfMgr();
    // Told before the run starts, with the brush values the stroke is about to use. Without an
    // observer no replay lines are built.
    if (terraintool::run_observer *observer = control_.observer())
        observer->next_run_replays_as(brush_lines(stroke_keyword, terrainutil::brush::properties().values(brush_),
                                                  terrainutil::stroke_points_text(*points)));
    // The lambda holds `hf` and `points` by reference, so it must not be kept beyond this call.
    // The inner one lets the brush ask during the stroke whether a cancel was requested.
    terraintool::guarded_run(&control_, {stroke_keyword, stroke_keyword, "brush strength"}, hf,
                             [&] { brush_.stroke(hf, *points, [this] { return control_.cancel_requested(); }); });
}

mask_paint_op::mask_paint_op(terrainutil::mask &mask, const terrainutil::brush &brush, bool erase,
                             painted_mask_lines &record)
    : mask_(mask), brush_(brush), erase_(erase), record_(record)
{
    usage = mask_paint_usage;
}

void mask_paint_op::operator()(terrainscript::engine &, std::string &args)
{
    const char *keyword = erase_ ? "mask-erase" : "mask-paint";
    const auto points = brush_points(keyword, args, brush_);
    if (!points)
        return;
    // The record must be emptied before the new line is added when the layer does not fit the map:
    // 262144 weights from a 512 x 512 map do not match the 1048576 samples of a 1024 x 1024 one,
    // and old lines would then replay paint that is gone.
    const terrainutil::heightfield &hf = *hfMgr();
    // A layer of another size is painted afresh.
    if (mask_.painted().size() != std::size_t(hf.width()) * hf.height())
        record_.restart();
    for (const platform::point &c : terrainutil::dab_centres(*points, brush_.step()))
        mask_.paint(hf.width(), hf.height(), c.x, c.y, brush_.radius, brush_.hardness, erase_);
    // The brush values are recorded with the points, so a later change of the brush does not alter
    // what this line replays.
    record_.add(brush_lines(keyword, terrainutil::brush::properties().values(brush_),
                            terrainutil::stroke_points_text(*points)));
}

mask_clear_op::mask_clear_op(terrainutil::mask &mask, painted_mask_lines &record) : mask_(mask), record_(record)
{
    usage = mask_clear_usage;
}

void mask_clear_op::operator()(terrainscript::engine &, std::string &)
{
    mask_.clear_painted();
    // An empty record stands for a layer with nothing painted, so the two are reset together.
    record_.restart();
}

mask_file_op::mask_file_op(terrainutil::mask &mask, bool load, painted_mask_lines &record)
    : mask_(mask), load_(load), record_(record)
{
    usage = mask_file_usage;
}

void mask_file_op::operator()(terrainscript::engine &e, std::string &args)
{
    // What follows the path: a session's checksum comment.
    const std::string path = take_quoted_operand(args).value_or("");
    // Another name for `args`, which by now has lost the path. A missing operand and an empty one
    // ("") both leave `path` empty and are refused below.
    const std::string &rest = args;
    const terrainutil::heightfield &hf = *hfMgr();
    const char *keyword = load_ ? "mask-load" : "mask-save";
    if (path.empty()) {
        // As the other file commands say it.
        terraintool::refuse_run(keyword,
                                std::string("the operand must be given in quotation marks (see help ") + keyword + ")");
        return;
    }
    std::string reason;
    if (load_) {
        // A changed file gets a warning and is still loaded.
        warn_if_changed(e, "mask-load", path, rest);
        std::vector<float> weights;
        // Loads into a local vector first, so a failure leaves both the layer and its record as
        // they were. An empty reason means success.
        reason = terrainutil::load_mask(path, hf.width(), hf.height(), weights);
        if (reason.empty()) {
            mask_.set_painted(std::move(weights));
            // The file holds the whole layer: a session loads it again.
            record_.restart(file_step_lines("mask-load", path));
        }
    } else {
        // Saving leaves the layer unchanged, so the record is not touched.
        reason = terrainutil::save_mask(path, mask_.painted(), hf.width(), hf.height());
    }
    if (!reason.empty())
        terraintool::refuse_run(keyword, "cannot " + std::string(load_ ? "read " : "write ") + path + ": " + reason);
}

// The mask commands keep references to `painted_` inside this object, so it must stay where it was
// built while they are in use.
sculpt_commands::sculpt_commands(terraintool::run_control &control, const terrainutil::brush &brush,
                                 terrainutil::mask &mask)
    : mask_(mask), stroke(control, brush), mask_paint(mask, brush, false, painted_),
      mask_erase(mask, brush, true, painted_), mask_clear(mask, painted_), mask_save(mask, false, painted_),
      mask_load(mask, true, painted_)
{
}

mask_lines sculpt_commands::confining_lines(const terrainutil::heightfield &hf) const
{
    // Shares the record's current string; later mask commands replace that string, so lines handed
    // out earlier still describe the layer as it was.
    return mask_lines_of(mask_, hf.width(), hf.height(), painted_.lines());
}

std::vector<std::pair<const char *, terrainscript::engine_functor_op *>> sculpt_commands::keywords()
{
    // The pointers lead to members of this object and must be withdrawn before it is destroyed.
    return {{stroke_keyword, &stroke},   {"mask-paint", &mask_paint}, {"mask-erase", &mask_erase},
            {"mask-clear", &mask_clear}, {"mask-save", &mask_save},   {"mask-load", &mask_load}};
}

} // namespace v_gui
