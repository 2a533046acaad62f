#include "terrain/tools/ridge_deposit.h"

#include "terrain/tools/run_guards.h"

namespace terraintool
{

deposit::deposit()
{
    create_float_property("deposit-length", 12.0f);
    create_float_property("deposit-width", 3.0f);
    create_float_property("deposit-depth", 3.0f);
    create_float_property("start-x", 100.0f);
    create_float_property("start-y", 100.0f);
    create_float_property("end-x", 200.0f);
    create_float_property("end-y", 200.0f);
    create_float_property("deposit-percent", 0.01f);
}

void deposit::properties_changed()
{
    get_float_property("deposit-length", &deposit_length);
    get_float_property("deposit-width", &deposit_width);
    get_float_property("deposit-depth", &deposit_depth);
    get_float_property("start-x", &start_x);
    get_float_property("start-y", &start_y);
    get_float_property("end-x", &end_x);
    get_float_property("end-y", &end_y);
    get_float_property("deposit-percent", &deposit_percent);
}

void deposit::Run(terrainutil::heightfield *hf)
{
    const ridge_line line{start_x, start_y, end_x, end_y, deposit_length, deposit_percent};
    const std::string refusal = ridge_refusal(line, {"deposit-length", "deposit-percent"}, step_limit);
    if (!refusal.empty()) {
        refuse_run(script_name, refusal);
        return;
    }
    post_run_opening("Depositing ridge");
    const float depth = deposit_depth;
    walk_ridges(
        *hf, line, control(), [&](platform::point p, float r) { hf->raise(p.x, p.y, depth, r); },
        [&](platform::point p) { return hf->getlowestpoint(p.x, p.y); });
}

} // namespace terraintool
