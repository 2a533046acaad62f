#include "terrain/tools/fractal_deposit.h"

#include "terrain/tools/run_guards.h"
#include "terrain/tools/subdivision.h"

namespace terraintool
{

fractal_deposit::fractal_deposit()
{
    create_float_property("deposit-length", 15.0f);
    create_float_property("deposit-width", 20.0f);
    create_float_property("deposit-depth", 1.5f);
    create_float_property("maximum-change", 50.0f);
    create_float_property("rate-of-change", 0.9f);
    create_float_property("deposit-percent", 0.02f);
    create_float_property("start-x", 100.0f);
    create_float_property("start-y", 100.0f);
    create_float_property("end-x", 200.0f);
    create_float_property("end-y", 200.0f);
}

void fractal_deposit::properties_changed()
{
    get_float_property("deposit-length", &deposit_length);
    get_float_property("deposit-width", &deposit_width);
    get_float_property("deposit-depth", &deposit_depth);
    get_float_property("deposit-percent", &deposit_percent);
    get_float_property("maximum-change", &maximum_change);
    get_float_property("rate-of-change", &rate_of_change);
    get_float_property("start-x", &start_x);
    get_float_property("start-y", &start_y);
    get_float_property("end-x", &end_x);
    get_float_property("end-y", &end_y);
}

void fractal_deposit::fractilize(terrainutil::heightfield *hf, float x1, float y1, float x2, float y2, float change)
{
    terraintool::fractilize(*hf, x1, y1, x2, y2, change, rate_of_change, control());
}

void fractal_deposit::Run(terrainutil::heightfield *hf)
{
    const ridge_line line{start_x, start_y, end_x, end_y, deposit_length, deposit_percent};
    // The squares under the brush are subdivided, so they must stay where the
    // subdivision still shrinks.
    const std::string refusal = ridge_refusal(line, {"deposit-length", "deposit-percent"}, subdivision_limit);
    if (!refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    post_run_opening("Depositing ridge");
    walk_ridges(
        *hf, line, control(),
        [&](platform::point p, float r) {
            const float h = r * 0.5f;
            fractilize(hf, p.x - h, p.y - h, p.x + h, p.y + h, maximum_change);
        },
        [&](platform::point p) { return hf->getlowestpoint(p.x, p.y); });
}

} // namespace terraintool
