/*
 * Connects a tool to its control and script name, and sends apply through guarded_run, which
 * receives Run as a callback.
 */
#include "terrain/tools/tool_base.h"

#include "terrain/tools/guarded_run.h"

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
    guarded_run(control_, {script_name_, registered_name(), amount_property()}, *hf, [&] { Run(hf); });
}

} // namespace terraintool
