#include "terrain/tools/tool_base.h"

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
    if (!control_) {
        Run(hf);
        return;
    }
    control_->start_run();
    run_observer *observer = control_->observer();
    if (observer)
        observer->run_starting(script_name_, *hf);
    Run(hf);
    if (observer)
        observer->run_finished(script_name_, *hf, cancelled());
}

} // namespace terraintool
