#include "terrain/tools/tool_base.h"

#include <new>
#include <string>

#include "terrain/not_enough_memory.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/run_safeguard.h"

namespace terraintool
{

void tool_base::attach(run_control *control, const char *script_name)
{
    control_ = control;
    script_name_ = script_name;
}

void tool_base::apply()
{
    terrainutil::heightfield *hf = hfMgr();
    run_observer *observer = nullptr;
    if (control_) {
        control_->start_run();
        observer = control_->observer();
        if (observer)
            observer->run_starting(script_name_, *hf);
    }
    guarded_run(*hf, observer);
    if (observer)
        observer->run_finished(script_name_, *hf, cancelled());
}

void tool_base::guarded_run(terrainutil::heightfield &hf, run_observer *observer)
{
    const char *purpose = nullptr;
    // Taken before the guard: its own copy of the terrain may be what fails.
    try {
        run_safeguard guard(hf, observer);
        try {
            Run(&hf);
        } catch (const terrainutil::not_enough_memory &e) {
            purpose = e.purpose();
        } catch (const std::bad_alloc &) {
            purpose = "the run";
        }
        const char *as_it_was = "; the terrain is as it was";
        const char *not_back = "; the terrain could not be put back";
        if (purpose) {
            refuse_run(registered_name(),
                       std::string("not enough memory for ") + purpose + (guard.restore(hf) ? as_it_was : not_back));
        } else if (!cancelled() && guard.left_non_finite(hf)) {
            refuse_run(registered_name(), std::string(amount_property()) + " left heights that are not finite" +
                                              (guard.restore(hf) ? as_it_was : not_back));
        }
    } catch (const std::bad_alloc &) {
        refuse_run(registered_name(), "not enough memory to begin the run; the terrain is as it was");
    }
}

} // namespace terraintool
