/*
 * Times whole runs of the terrain tools, each registered beside a plain reference function under
 * the same label. A tool comes from a factory and finds its map through a global pointer, while a
 * plain run is handed the map directly. Both start every iteration from a flat map at height 100
 * with the random sequence restarted, so each iteration begins from the same state and the pair
 * can be compared.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/clock_seed.h"
#include "reference/tool_reference.h"
#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/collagen_peak_builder.h"
#include "terrain/tools/fractal_builder.h"
#include "terrain/tools/fractal_deposit.h"
#include "terrain/tools/rain_erode.h"
#include "terrain/tools/ridge_deposit.h"
#include "terrain/tools/ridge_erode.h"
#include "terrain/tools/run_control.h"

namespace
{

// One run of a tool at its property defaults on the flat 1024 x 1024 map,
// under a run control as the editor and vellacor-cli run it, beside the plain
// run written as the steps read.
void tool_run(benchmark::State &state, const std::function<std::unique_ptr<terraintool::tool_base>()> &make)
{
    terrainutil::heightfield hf(1024, 1024, 100.0f);
    // apply() takes no map, so hf is made known through this global before the tool is made. The
    // loop below assigns into hf and never replaces the object, so the pointer stays good.
    _height_field_ = &hf;
    std::unique_ptr<terraintool::tool_base> tool = make();
    terraintool::run_control control;
    tool->attach(&control, "bench");
    // Called after the factory has set any properties and before the first apply(), so a changed
    // value such as one_sweep_rain's is in place for the run.
    tool->properties_changed();
    // The same 1 that the plain peak and fractal builders are given as their last argument.
    platform::fix_clock_seed(1);
    for (auto _ : state) {
        // The reset is kept off the clock. Without it the second iteration would build on the
        // heights and the random sequence the first one left.
        state.PauseTiming();
        hf = terrainutil::heightfield(1024, 1024, 100.0f);
        srandom(1);
        state.ResumeTiming();
        tool->apply();
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    // hf ends with this function, and the global would otherwise be left pointing at a dead
    // object.
    _height_field_ = nullptr;
}

void plain_run(benchmark::State &state, const std::function<void(terrainutil::heightfield &)> &run)
{
    terrainutil::heightfield hf(1024, 1024, 100.0f);
    for (auto _ : state) {
        state.PauseTiming();
        hf = terrainutil::heightfield(1024, 1024, 100.0f);
        // The same seed as in tool_run, so code drawing from random() gets the same sequence on
        // both sides.
        srandom(1);
        state.ResumeTiming();
        run(hf);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
}

// Sets one iteration in place of the tool's default, to match the single sweep its plain
// counterpart asks for.
std::unique_ptr<terraintool::tool_base> one_sweep_rain()
{
    auto tool = std::make_unique<terraintool::rain_erode>();
    tool->set_int_property("num-iterations", 1);
    return tool;
}

// tool_run uses the tools' own property defaults, so these values have to follow them, or the pair
// would time different work. The members left out at the end take their default values; the
// fractal set below fills in two more.
const reference::ridge_params ridge_defaults{12.0f, 3.0f, 100.0f, 100.0f, 200.0f, 200.0f, 0.01f};
const reference::ridge_params fractal_defaults{15.0f, 1.5f, 100.0f, 100.0f, 200.0f, 200.0f, 0.02f, 50.0f, 0.9f};

} // namespace

// The label is the second half of the reported name, which gives tool_run/cf_builder and
// plain_run/cf_builder.
BENCHMARK_CAPTURE(tool_run, cf_builder, [] {
    return std::make_unique<terraintool::collagen_builder>();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_run, cf_builder, [](terrainutil::heightfield &hf) {
    reference::collagen_build(hf, 1000, 4.0f, 0.25f);
})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(tool_run, cf_peak_builder, [] {
    return std::make_unique<terraintool::collagen_peak_builder>();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_run, cf_peak_builder, [](terrainutil::heightfield &hf) {
    reference::peak_build(hf, {1000, 8.0f, 0.25f, 50.0f, 100.0f, 100.0f}, 1);
})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(tool_run, ridge_erode, [] {
    return std::make_unique<terraintool::erode>();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_run, ridge_erode, [](terrainutil::heightfield &hf) {
    reference::ridge_run(hf, reference::ridge_kind::erode, ridge_defaults);
})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(tool_run, ridge_deposit, [] {
    return std::make_unique<terraintool::deposit>();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_run, ridge_deposit, [](terrainutil::heightfield &hf) {
    reference::ridge_run(hf, reference::ridge_kind::deposit, ridge_defaults);
})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(tool_run, fractal_deposit, [] {
    return std::make_unique<terraintool::fractal_deposit>();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_run, fractal_deposit, [](terrainutil::heightfield &hf) {
    reference::ridge_run(hf, reference::ridge_kind::fractal, fractal_defaults);
})->Unit(benchmark::kMillisecond);

// Passes a named factory where the other tools use a lambda that only constructs, because this one
// must also set a property.
BENCHMARK_CAPTURE(tool_run, rain_erode_one_sweep, one_sweep_rain)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_run, rain_erode_one_sweep, [](terrainutil::heightfield &hf) {
    reference::rain_erode(hf, 1, 0.1f, 1.5f);
})->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(tool_run, fractal_builder, [] {
    return std::make_unique<terraintool::fractalizer>();
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_run, fractal_builder, [](terrainutil::heightfield &hf) {
    reference::fractalize(hf, {0.0f, 0.0f, 1024.0f, 1024.0f, 50.0f, 0.2f}, 1);
})->Unit(benchmark::kMillisecond);
