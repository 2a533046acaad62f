#pragma once

#include <functional>

#include "terrain/heightfield.h"
#include "terrain/tools/run_control.h"

namespace terraintool
{

// What a run is called: `observed` is the name the control's observer is told
// (the undo step's), `reporter` leads the lines that report on it, and
// `amount` names the property blamed for heights that are not finite.
struct run_names {
    const char *observed;
    const char *reporter;
    const char *amount;
};

// One change of the terrain as a run of its own: with a control, it starts
// the run afresh and tells its observer before and after. The change is taken
// back when it runs out of memory or leaves heights that are not finite where
// every one was, with one line saying so.
void guarded_run(run_control *control, const run_names &names, terrainutil::heightfield &hf,
                 const std::function<void()> &change);

} // namespace terraintool
