#pragma once

#include <new>
#include <string>
#include <utility>

#include "platform/geometry.h"
#include "platform/region.h"
#include "platform/status_sink.h"
#include "terrain/heightfield.h"
#include "terrain/not_enough_memory.h"
#include "terrain/tools/property_table.h"
#include "terrain/tools/run_control.h"

namespace terraintool
{

// The parameters of a run of walks seeded along a segment.
struct ridge_line {
    float start_x;
    float start_y;
    float end_x;
    float end_y;
    float length;  // one step per 0.1 of it
    float percent; // spacing of the seeds, as a fraction of the segment
};

// How a tool names the properties behind a ridge_line in its messages.
struct ridge_names {
    const char *length;
    const char *percent;
    const char *start_x;
    const char *start_y;
    const char *end_x;
    const char *end_y;
};

// The names `table` gives the length, the percent and the segment's ends.
template <class Tool>
ridge_names ridge_names_in(const property_table<Tool> &table, float Tool::*length, float Tool::*percent)
{
    return {table.name_of(length),         table.name_of(percent),      table.name_of(&Tool::start_x),
            table.name_of(&Tool::start_y), table.name_of(&Tool::end_x), table.name_of(&Tool::end_y)};
}

// Why runs with these parameters could not end, or could leave the range
// (+-limit) in which their float loops and subdivisions still shrink; empty
// when they can run.
std::string ridge_refusal(const ridge_line &line, const ridge_names &names, float limit);

// From every seed along the segment: a walk of strokes with a brush that
// widens by 0.1 per step, each step moving to the neighbour `next` picks, then
// a smoothing of the squares of half-side r/2 the walk touched. Posts the line
// parameter of every seed. Stops between steps and inside a smoothing once
// `control` asks to.
template <class Stroke, class Next>
void walk_ridges(terrainutil::heightfield &hf, const ridge_line &line, const run_control *control, Stroke stroke,
                 Next next)
{
    const float dx = line.end_x - line.start_x;
    const float dy = line.end_y - line.start_y;
    // The smoothing of a long walk's area is one long step: it asks as it goes.
    terrainutil::work_meter meter([control] { return stop_requested(control); });
    float t = 0.0f;
    do {
        float r = 1.0f;
        platform::point p{line.start_x + t * dx, line.start_y + t * dy};
        platform::post_status_percent(t);
        platform::region walked;
        for (float k = 0.0f; k < line.length; k = static_cast<float>(static_cast<double>(k) + 0.1)) {
            if (stop_requested(control))
                return;
            stroke(p, r);
            const float h = r * 0.5f;
            try {
                walked.include({p.x - h, p.y - h, p.x + h, p.y + h});
            } catch (const std::bad_alloc &) {
                throw terrainutil::not_enough_memory("the area to smooth");
            }
            r = static_cast<float>(static_cast<double>(r) + 0.1);
            p = next(p);
        }
        hf.smoothregion(std::move(walked), meter);
        if (meter.stopped())
            return;
        iteration_ended(control, hf);
        t = t + line.percent;
    } while (t <= 1.0f);
}

} // namespace terraintool
