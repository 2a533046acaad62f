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
    run_safeguard guard(hf, observer);
    std::string failure;
    try {
        Run(&hf);
    } catch (const terrainutil::not_enough_memory &e) {
        failure = std::string("not enough memory for ") + e.purpose();
    } catch (const std::bad_alloc &) {
        failure = "not enough memory for the run";
    }
    if (failure.empty() && !cancelled() && guard.left_non_finite(hf))
        failure = std::string(amount_property()) + " left heights that are not finite";
    if (!failure.empty())
        refuse_run(registered_name(), failure + (guard.restore(hf) ? "; the terrain is as it was"
                                                                   : "; the terrain could not be put back"));
}

} // namespace terraintool
