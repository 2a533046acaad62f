#include "terrain/tools/run_guards.h"

#include "platform/status_sink.h"
#include "script/engine.h"

namespace terraintool
{

void post_run_opening(const char *title)
{
    platform::post_status_percent(0.0f);
    platform::post_status_title(title);
}

void refuse_run(const char *tool, const std::string &reason)
{
    terrainscript::scriptengine()->printf("%s: %s\n", tool, reason.c_str());
}

bool steps_of_one_end(float from, float to)
{
    return !(from <= to) || (from > -step_limit && to < step_limit);
}

} // namespace terraintool
