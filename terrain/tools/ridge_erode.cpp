#include "terrain/tools/ridge_erode.h"

#include "terrain/tools/run_guards.h"

namespace terraintool
{

erode::erode()
{
    create_float_property("erosion-length", 12.0f);
    create_float_property("erosion-width", 3.0f);
    create_float_property("erosion-depth", 3.0f);
    create_float_property("start-x", 100.0f);
    create_float_property("start-y", 100.0f);
    create_float_property("end-x", 200.0f);
    create_float_property("end-y", 200.0f);
    create_float_property("erosion-percent", 0.01f);
}

void erode::properties_changed()
{
    get_float_property("erosion-length", &erosion_length);
    get_float_property("erosion-width", &erosion_width);
    get_float_property("erosion-depth", &erosion_depth);
    get_float_property("start-x", &start_x);
    get_float_property("start-y", &start_y);
    get_float_property("end-x", &end_x);
    get_float_property("end-y", &end_y);
    get_float_property("erosion-percent", &erosion_percent);
}

void erode::Run(terrainutil::heightfield *hf)
{
    const ridge_line line{start_x, start_y, end_x, end_y, erosion_length, erosion_percent};
    const std::string refusal = ridge_refusal(line, {"erosion-length", "erosion-percent"}, step_limit);
    if (!refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    post_run_opening("Eroding ridge");
    const float depth = erosion_depth;
    walk_ridges(
        *hf, line, control(), [&](platform::point p, float r) { hf->lower(p.x, p.y, depth, r); },
        [&](platform::point p) { return hf->gethighestpoint(p.x, p.y); });
}

} // namespace terraintool
