/*
 * Shared pieces of a tool run: the two status messages that open it, and the tests and wording
 * with which a run is refused. The texts print their limits from the values the tests compare
 * against.
 */
#include "terrain/tools/run_guards.h"

#include <cmath>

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
    terrainscript::engine &e = *terrainscript::scriptengine();
    e.printf("%s: %s\n", tool, reason.c_str());
    e.diagnose(true, "%s did not run: %s", tool, reason.c_str());
}

std::string finite_refusal(const char *property)
{
    return std::string(property) + " must be a finite number";
}

bool refused_non_finite(const char *tool, const char *property, float amount)
{
    if (std::isfinite(amount))
        return false;
    refuse_run(tool, finite_refusal(property));
    return true;
}

bool steps_of_one_end(float from, float to)
{
    // The negated half lets a NaN bound count as ending, since such a loop never runs. From 0 to
    // 16777216 does not end: x reaches 16777216, where adding 1 leaves it unchanged.
    return !(from <= to) || (from > -step_limit && to < step_limit);
}

std::string limit_text(float limit)
{
    // Rounded to a whole number, so 8388608.0f prints without decimals.
    return std::to_string(std::lround(limit));
}

std::string within_limits(float limit)
{
    return limit_text(-limit) + " to " + limit_text(limit);
}

std::string brush_refusal(const char *property)
{
    return std::string(property) + " must be below " + limit_text(brush_radius_limit);
}

} // namespace terraintool
