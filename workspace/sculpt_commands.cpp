#include "workspace/sculpt_commands.h"

#include "terrain/sculpt/stroke_path.h"
#include "terrain/tools/guarded_run.h"
#include "terrain/tools/run_guards.h"

namespace v_gui
{

namespace
{

const char *const stroke_usage =
    "usage: stroke X,Y X,Y ...\n\n  stroke paints with the brush along the line through the points, in samples, "
    "wrapping at the edges: one dab every spacing times radius.  The brush's mode says what a dab does: raise, "
    "lower, smooth, flatten (towards the height under the first point) or erode.  One stroke is one undo step.\n\n"
    "see use \"brush\"\n";

} // namespace

stroke_op::stroke_op(terraintool::run_control &control, const terrainutil::brush &brush)
    : control_(control), brush_(brush)
{
    usage = stroke_usage;
}

void stroke_op::operator()(terrainscript::engine &, std::string &args)
{
    std::string error;
    const auto points = terrainutil::parse_stroke_points(args, error);
    if (!points) {
        terraintool::refuse_run(stroke_keyword, error);
        return;
    }
    if (const std::string refusal = brush_.refusal(*points); !refusal.empty()) {
        terraintool::refuse_run(stroke_keyword, "brush " + refusal);
        return;
    }
    terrainutil::heightfield &hf = *hfMgr();
    terraintool::guarded_run(&control_, {stroke_keyword, stroke_keyword, "brush strength"}, hf,
                             [&] { brush_.stroke(hf, *points, [this] { return control_.cancel_requested(); }); });
}

} // namespace v_gui
