/*
 * Lowers in place the fields that decide how long a tool's run takes, and estimates the samples a
 * brush line visits. keep_run_small finds the tool's concrete type by trying casts in turn, then
 * hands its fields by reference to the small cap helpers. These change a value only when it lies
 * past its cap, and those for brushes, ridges and sides also test whether it may be capped.
 * brush_samples changes nothing and only returns a number.
 */
#include "small_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "terrain/sculpt/stroke_path.h"
#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/collagen_peak_builder.h"
#include "terrain/tools/droplet_erode.h"
#include "terrain/tools/fractal_builder.h"
#include "terrain/tools/fractal_deposit.h"
#include "terrain/tools/hydraulic_erode.h"
#include "terrain/tools/rain_erode.h"
#include "terrain/tools/ridge_deposit.h"
#include "terrain/tools/ridge_erode.h"
#include "terrain/tools/ridge_walk.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/subdivision.h"
#include "terrain/tools/thermal_erode.h"

namespace
{

constexpr std::int32_t most_iterations = 2;
// Each droplet is cheap: a few of them meet on the map.
constexpr std::int32_t most_droplets = 64;
// Above 32.5 the brushes leave their offset tables, so the cap lies just beyond.
constexpr float widest_brush = 33.0f;
constexpr float longest_walk = 3.0f;
constexpr float narrowest_spacing = 0.1f;
constexpr float largest_peak = 16.0f;
constexpr float widest_side = 16.0f;

// Only lowers: 500 becomes 2, while zero and negative counts pass through unchanged.
void cap_count(std::int32_t &n, std::int32_t most = most_iterations)
{
    n = std::min(n, most);
}

// A NaN radius fails the comparison and one that brush_ends rejects fails the second test, so both
// stay as given.
void cap_brush(float &radius)
{
    if (radius > widest_brush && terraintool::brush_ends(radius))
        radius = widest_brush;
}

void cap_ridge(float &length, float &percent, const terraintool::ridge_line &line,
               const terraintool::ridge_names &names, float limit)
{
    // Asked before either value changes: capping first could turn a refused line into an accepted
    // one.
    if (!terraintool::ridge_refusal(line, names, limit).empty())
        return;
    if (length > longest_walk)
        length = longest_walk;
    if (percent < narrowest_spacing)
        percent = narrowest_spacing;
}

// Keeps the start and the direction: 100 to 40 becomes 100 to 84. A NaN or infinite corner leaves
// the side alone.
void cap_side(float start, float &end)
{
    if (std::isfinite(start) && std::isfinite(end) && std::fabs(end - start) > widest_side)
        end = start + std::copysign(widest_side, end - start);
}

} // namespace

void keep_run_small(terrainscript::script_object *object)
{
    using namespace terraintool;
    // A null object fails every cast and falls through to the end.
    if (auto *t = dynamic_cast<collagen_builder *>(object)) {
        cap_count(t->num_iterations);
        cap_brush(t->ridge_width);
    } else if (auto *t = dynamic_cast<collagen_peak_builder *>(object)) {
        cap_count(t->num_iterations);
        cap_brush(t->ridge_width);
        const float p = t->peak_size;
        // Both axes must pass with the original size, since the one field serves them both.
        if (p > largest_peak && steps_of_one_end(t->start_x - p, t->start_x + p) &&
            steps_of_one_end(t->start_y - p, t->start_y + p))
            t->peak_size = largest_peak;
    } else if (auto *t = dynamic_cast<erode *>(object)) {
        // The braces copy the fields, so the check sees the values as given while the references
        // are capped.
        cap_ridge(t->erosion_length, t->erosion_percent,
                  {t->start_x, t->start_y, t->end_x, t->end_y, t->erosion_length, t->erosion_percent},
                  ridge_names_in(erode::properties(), &erode::erosion_length, &erode::erosion_percent), step_limit);
    } else if (auto *t = dynamic_cast<deposit *>(object)) {
        cap_ridge(t->deposit_length, t->deposit_percent,
                  {t->start_x, t->start_y, t->end_x, t->end_y, t->deposit_length, t->deposit_percent},
                  ridge_names_in(deposit::properties(), &deposit::deposit_length, &deposit::deposit_percent),
                  step_limit);
    } else if (auto *t = dynamic_cast<fractal_deposit *>(object)) {
        cap_ridge(t->deposit_length, t->deposit_percent,
                  {t->start_x, t->start_y, t->end_x, t->end_y, t->deposit_length, t->deposit_percent},
                  ridge_names_in(fractal_deposit::properties(), &fractal_deposit::deposit_length,
                                 &fractal_deposit::deposit_percent),
                  subdivision_limit);
    } else if (auto *t = dynamic_cast<rain_erode *>(object)) {
        cap_count(t->num_iterations);
        cap_brush(t->slough_width);
    } else if (auto *t = dynamic_cast<fractalizer *>(object)) {
        // Each axis is capped on its own: a 100 by 5 rectangle becomes 16 by 5.
        cap_side(t->start_x, t->end_x);
        cap_side(t->start_y, t->end_y);
    } else if (auto *t = dynamic_cast<hydraulic_erode *>(object)) {
        cap_count(t->num_iterations);
    } else if (auto *t = dynamic_cast<thermal_erode *>(object)) {
        cap_count(t->num_iterations);
    } else if (auto *t = dynamic_cast<droplet_erode *>(object)) {
        cap_count(t->num_droplets, most_droplets);
    }
}

double brush_samples(const terrainutil::brush &brush, const std::string &args)
{
    std::string error;
    const auto points = terrainutil::parse_stroke_points(args, error);
    if (!points || !brush.refusal(*points).empty())
        return 0;
    // A dab visits the box around its circle (a smoothing one each sample's
    // neighbours too, a constant the limit allows for).
    const double side = 2.0 * double(brush.radius) + 2.0;
    // With radius 3 the side is 8, so ten dabs count as 640 samples. The product is taken in
    // double, so a large brush does not wrap it.
    return terrainutil::dab_count(*points, brush.step()) * side * side;
}
