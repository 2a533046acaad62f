// The engine fed arbitrary lines with the editor's working set registered.
//
// Input: the first byte picks the terrain's size, 1 to 64 samples on each
// side; every line after it goes to execute with a line feed, as the console
// sends it. Each input starts from the working set as built, with fresh tools
// and view commands and the same seeds, so that a crash reproduces from its
// input alone. (One set serves the whole process: building a set allocates
// its 1024 x 1024 terrain and image, which would take most of the time.)
//
// A line "#cancel N" is the harness's own: from then on every run is
// cancelled at its N-th status message, or as it starts for 0, as a user
// pressing Cancel at any moment would.
//
// After the lines the terrain is shaded, as the view shades it after a run.
//
// Before a line that applies a tool, the harness shrinks the parameters that
// only make a run long: iteration counts, brush radii, walk lengths and seed
// spacings, peak sizes and rectangle sides. Values the tool refuses are left
// alone, so every refusal stays reachable; every other path is reached with
// the smaller values as well.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock_seed.h"
#include "platform/status_sink.h"
#include "script/engine.h"
#include "script/object_manager.h"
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
#include "terrain/tools/run_control.h"
#include "terrain/tools/run_guards.h"
#include "terrain/tools/subdivision.h"
#include "terrain/tools/thermal_erode.h"
#include "terrain/tools/tool_kinds.h"
#include "view/point_capture_target.h"
#include "workspace/working_set.h"

namespace
{

constexpr std::int32_t most_iterations = 2;
// Above 32.5 the brushes leave their offset tables, so the cap lies just beyond.
constexpr float widest_brush = 33.0f;
constexpr float longest_walk = 3.0f;
constexpr float narrowest_spacing = 0.1f;
constexpr float largest_peak = 16.0f;
constexpr float widest_side = 16.0f;
constexpr std::uint32_t shaded_side = 32;

void cap_count(std::int32_t &n)
{
    n = std::min(n, most_iterations);
}

void cap_brush(float &radius)
{
    if (radius > widest_brush && terraintool::brush_ends(radius))
        radius = widest_brush;
}

void cap_ridge(float &length, float &percent, const terraintool::ridge_line &line,
               const terraintool::ridge_names &names, float limit)
{
    if (!terraintool::ridge_refusal(line, names, limit).empty())
        return;
    if (length > longest_walk)
        length = longest_walk;
    if (percent < narrowest_spacing)
        percent = narrowest_spacing;
}

void cap_side(float start, float &end)
{
    if (std::isfinite(start) && std::isfinite(end) && std::fabs(end - start) > widest_side)
        end = start + std::copysign(widest_side, end - start);
}

void keep_run_small(terrainscript::script_object *object)
{
    using namespace terraintool;
    if (auto *t = dynamic_cast<collagen_builder *>(object)) {
        cap_count(t->num_iterations);
        cap_brush(t->ridge_width);
    } else if (auto *t = dynamic_cast<collagen_peak_builder *>(object)) {
        cap_count(t->num_iterations);
        cap_brush(t->ridge_width);
        const float p = t->peak_size;
        if (p > largest_peak && steps_of_one_end(t->start_x - p, t->start_x + p) &&
            steps_of_one_end(t->start_y - p, t->start_y + p))
            t->peak_size = largest_peak;
    } else if (auto *t = dynamic_cast<erode *>(object)) {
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
        cap_side(t->start_x, t->end_x);
        cap_side(t->start_y, t->end_y);
    } else if (auto *t = dynamic_cast<hydraulic_erode *>(object)) {
        cap_count(t->num_iterations);
    } else if (auto *t = dynamic_cast<thermal_erode *>(object)) {
        cap_count(t->num_iterations);
    } else if (auto *t = dynamic_cast<droplet_erode *>(object)) {
        cap_count(t->num_droplets);
    }
}

class canceller : public platform::status_sink, public terraintool::run_observer
{
  public:
    explicit canceller(terraintool::run_control &control) : control_(control) {}

    void arm(long n) { at_ = n; }
    void disarm() { at_ = -1; }

    // The shader posts from several threads.
    void post(const platform::message &) override
    {
        if (at_ > 0 && ++posts_ == at_)
            control_.cancel_current();
    }
    void run_starting(const char *, terrainutil::heightfield &) override
    {
        posts_ = 0;
        if (at_ == 0)
            control_.cancel_current();
    }
    void run_finished(const char *, terrainutil::heightfield &, bool) override {}

  private:
    terraintool::run_control &control_;
    long at_ = -1;
    std::atomic<long> posts_{0};
};

// What lives for the whole process.
// Takes the diagnostics, so that they are formatted as a listener sees them.
class diagnostic_sink : public terrainscript::diagnostic_listener
{
  public:
    void diagnose(const std::string &text, bool) override { last_size = text.size(); }
    std::size_t last_size = 0;
};

struct harness {
    harness()
    {
        initStatusWindow(&stop);
        set.control.set_observer(&stop);
        terrainscript::scriptengine()->set_diagnostics(&diagnostics);
    }
    ~harness() { terrainscript::scriptengine()->set_diagnostics(nullptr); }

    v_gui::headless_view view;
    v_gui::working_set set{view};
    canceller stop{set.control};
    diagnostic_sink diagnostics;
};

// The count of a "#cancel N" line, or nothing for a line for the engine.
std::optional<long> cancel_directive(const std::string &line)
{
    static const std::string directive = "#cancel ";
    if (line.compare(0, directive.size(), directive) != 0)
        return std::nullopt;
    return std::max(0L, std::strtol(line.c_str() + directive.size(), nullptr, 10));
}

// Whether the engine, in its present mode, would hand this line to "apply".
bool applies(terrainscript::engine &e, std::string line)
{
    return !e.capture_input && !e.properties_mode && e.getkeyword(line) == "apply";
}

// Replaces every tool and view command of the set by a new one in its place,
// as the set's constructor made them: the fractalizer, for one, takes its
// rectangle from the size of the terrain it is built beside.
void renew(v_gui::working_set &set, v_gui::headless_view &view)
{
    static terrainutil::heightfield full_size;
    _height_field_ = &full_size;
    auto &registry = terrainscript::objectmgr()->objects;
    // The set holds its tools in the order of the list it made them from.
    const auto &kinds = terraintool::tool_kinds();
    for (std::size_t i = 0; i < set.tools.size(); ++i) {
        auto fresh = kinds[i].make();
        fresh->attach(&set.control, kinds[i].description().script_name);
        for (auto &entry : registry)
            if (entry.second == set.tools[i].get())
                entry.second = fresh.get();
        set.tools[i] = std::move(fresh);
    }
    _height_field_ = set.hf.get();

    terrainscript::engine &e = *terrainscript::scriptengine();
    set.mousepoint_op = std::make_unique<v_gui::getmousepoint_op>(&view);
    e.register_op("getmousepoint", set.mousepoint_op.get());
    set.refresh_op = std::make_unique<v_gui::refreshbmpview_op>(&view);
    e.register_op("refreshbmpview", set.refresh_op.get());
}

// Leaves the engine as it was before the input: nothing selected, normal mode.
void reset(terrainscript::engine &e)
{
    if (e.object)
        e.releaseobject();
    e.object_name.clear();
    e.properties_mode = false;
    e.capture_input = false;
    e.input_receiver = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Without a buffer the streams drop what the engine prints and traces.
    std::cout.rdbuf(nullptr);
    std::cerr.rdbuf(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    static harness h;
    v_gui::working_set &set = h.set;
    terrainscript::engine &e = *terrainscript::scriptengine();
    renew(set, h.view);
    h.stop.disarm();
    const std::uint32_t width = 1u << (data[0] % 7), height = 1u << (data[0] / 7 % 7);
    set.hf->assign(width, height, std::vector<float>(std::size_t(width) * height, 100.0f));
    ::srandom(1);
    platform::fix_clock_seed(1);

    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start) + "\n";
        if (const std::optional<long> n = cancel_directive(line)) {
            h.stop.arm(*n);
        } else {
            if (applies(e, line))
                keep_run_small(terrainscript::objectmgr()->findobject(e.current_object()));
            e.execute(line);
        }
        start = end + 1;
    }
    // The view shades the terrain after the lines that changed it; a corner
    // small enough to be shaded on this thread alone keeps the input quick.
    if (set.hf->dirty)
        set.shader.Shade(set.bitmap.get(), set.hf.get(),
                         {0.0f, 0.0f, static_cast<float>(std::min(width, shaded_side)),
                          static_cast<float>(std::min(height, shaded_side))});
    reset(e);
    return 0;
}
