/*
 * Turns a brush's scriptable properties into dabs along a polyline. A stroke is first put to
 * refusal, which checks the properties, the points and the dab count; only when that returns an
 * empty string may stroke run. stroke then freezes the properties in one dab_settings and applies
 * it at each centre in turn, so later dabs work on ground that earlier ones have changed.
 */
#include "terrain/sculpt/brush.h"

#include <cmath>

#include "terrain/sculpt/stroke_path.h"
#include "terrain/tools/property_ranges.h"
#include "terrain/tools/run_guards.h"

namespace terrainutil
{

namespace
{

struct mode_name {
    const char *name;
    brush_mode mode;
};

constexpr mode_name modes[] = {{"raise", brush_mode::raise},
                               {"lower", brush_mode::lower},
                               {"smooth", brush_mode::smooth},
                               {"flatten", brush_mode::flatten},
                               {"erode", brush_mode::erode}};

std::vector<const char *> mode_names()
{
    std::vector<const char *> names;
    for (const mode_name &m : modes)
        names.push_back(m.name);
    return names;
}

} // namespace

bool mode_of(const std::string &name, brush_mode &mode)
{
    // On no match `mode` is left as it was, so the caller's previous value survives a false
    // return.
    for (const mode_name &m : modes)
        if (name == m.name) {
            mode = m.mode;
            return true;
        }
    return false;
}

const terraintool::property_table<brush> &brush::properties()
{
    using object = brush;
    static const terraintool::property_table<object> table{
        {
            {"mode", &object::mode, "raise", mode_names()},
            {"radius", &object::radius, 24.0f},
            {"strength", &object::strength, 0.5f},
            {"spacing", &object::spacing, 0.25f},
            {"hardness", &object::hardness, 0.5f},
        },
        {
            terraintool::slider_row(&object::radius, 1, 10240, 0.1f),
            terraintool::slider_row(&object::strength, 0, 1000, 0.01f),
            terraintool::slider_row(&object::spacing, 1, 200, 0.01f),
            terraintool::slider_row(&object::hardness, 0, 100, 0.01f),
        },
    };
    return table;
}

brush::brush()
{
    properties().create(*this);
}

void brush::properties_changed()
{
    properties().read(*this);
}

std::string brush::refusal(const std::vector<platform::point> &points) const
{
    brush_mode m;
    if (!mode_of(mode, m))
        return "mode must be one of " + terraintool::choices_text(mode_names());
    // The range tests here are written as negated comparisons so that NaN, which fails every
    // comparison, is refused too.
    if (!(radius > 0.0f && radius <= largest_radius))
        return "radius must be above 0 and at most " + terraintool::limit_text(largest_radius);
    if (!std::isfinite(strength))
        return terraintool::finite_refusal("strength");
    if (!std::isfinite(hardness))
        return terraintool::finite_refusal("hardness");
    if (!(spacing > 0.0f) || !std::isfinite(spacing))
        return "spacing must be a finite number above 0";
    for (const platform::point &p : points)
        if (!(std::fabs(p.x) <= coordinate_limit && std::fabs(p.y) <= coordinate_limit))
            return "a point must lie within " + terraintool::within_limits(coordinate_limit);
    // This comes last because step() is a usable distance only once radius and spacing have
    // passed. With radius 24 and spacing 0.25 the dabs lie 6 samples apart.
    if (!(dab_count(points, step()) <= most_dabs))
        return "the stroke needs more than " + std::to_string(long(most_dabs)) + " dabs; raise spacing";
    return {};
}

dab_settings brush::dab(float flatten_to) const
{
    dab_settings d;
    // The result is not checked: an unknown name leaves the default, raise. After refusal has
    // accepted the brush the name is known to match.
    mode_of(mode, d.mode);
    d.radius = radius;
    d.strength = strength;
    d.hardness = hardness;
    d.flatten_to = flatten_to;
    return d;
}

void brush::stroke(heightfield &hf, const std::vector<platform::point> &points, const std::function<bool()> &stop) const
{
    // `points` must hold at least one point. The flatten height is read here, before any dab, so
    // the whole stroke pulls towards the original height at its start and does not drift with its
    // own changes.
    const dab_settings d = dab(hf.heightat(points.front().x, points.front().y));
    for (const platform::point &c : dab_centres(points, step())) {
        // Stopping keeps the dabs already applied; nothing is rolled back.
        if (stop && stop())
            return;
        apply_dab(hf, c.x, c.y, d);
    }
}

} // namespace terrainutil
