#pragma once

#include <string>

namespace terraintool
{

// At this magnitude x + 1.0f == x: a float loop stepped by 1 stops moving.
inline constexpr float step_limit = 16777216.0f;
// The ring brush steps r by 0.5f; from here on r + 0.5f == r.
inline constexpr float brush_radius_limit = 8388608.0f;

// The two opening messages of a run: a percent of 0, then the title.
void post_run_opening(const char *title);

// Prints "<tool>: <reason>" as one line through the engine.
void refuse_run(const char *tool, const std::string &reason);

// "<property> must be a finite number": for an amount that is NaN or an
// infinity, which every height it reached would become.
std::string finite_refusal(const char *property);

// Refuses the run with finite_refusal when `amount` is not finite; true when it did.
bool refused_non_finite(const char *tool, const char *property, float amount);

// Whether `for (x = from; x <= to; x += 1.0f)` ends: it does not run at all,
// or both bounds lie strictly inside the range where the step is exact.
bool steps_of_one_end(float from, float to);

// A limit as the refusals print it, "-limit to limit" for a range, and the
// refusal of a brush radius at or beyond brush_radius_limit.
std::string limit_text(float limit);
std::string within_limits(float limit);
std::string brush_refusal(const char *property);

// Whether a ring brush of this radius ends (NaN draws no ring).
inline bool brush_ends(float radius)
{
    return !(radius >= brush_radius_limit);
}

} // namespace terraintool
