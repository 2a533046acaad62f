#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "bench_terrain.h"
#include "terrain/sculpt/mask.h"
#include "terrain/tools/rain_erode.h"
#include "workspace/live_heights.h"

namespace
{

// One copy of a 1024 x 1024 map published and taken, as every interval of a
// watched run costs.
void BM_PublishCopy(benchmark::State &state)
{
    v_gui::live_heights live(std::chrono::steady_clock::duration::zero());
    live.set_watched(true);
    const terrainutil::heightfield &hf = bench_terrain();
    for (auto _ : state) {
        live.iteration_ended(hf);
        live.give_back(live.take());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(sizeof(float)) * 1024 * 1024);
}
BENCHMARK(BM_PublishCopy)->Unit(benchmark::kMicrosecond);

// An iteration that ends inside the interval: what every other one costs.
void BM_IterationBetweenCopies(benchmark::State &state)
{
    v_gui::live_heights live(std::chrono::hours(1));
    live.set_watched(true);
    const terrainutil::heightfield &hf = bench_terrain();
    live.iteration_ended(hf);
    for (auto _ : state)
        live.iteration_ended(hf);
}
BENCHMARK(BM_IterationBetweenCopies);

// A rain-erode run of 50 sweeps on the 1024 x 1024 map, with the 3D view
// closed (0) and open (1): open, the run publishes a copy every interval and
// a watcher takes them as the view's timer does.
void BM_RainErodeWatched(benchmark::State &state)
{
    terrainutil::heightfield hf = bench_terrain();
    _height_field_ = &hf;
    v_gui::live_heights live;
    live.set_watched(state.range(0) != 0);
    terraintool::run_control control;
    control.set_iteration_listener(&live);
    terraintool::rain_erode tool;
    tool.attach(&control, "rain-erode");
    tool.set_int_property("num-iterations", 50);
    tool.properties_changed();
    std::atomic<bool> done{false};
    std::jthread watcher([&] {
        while (!done.load()) {
            live.give_back(live.take());
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    });
    for (auto _ : state) {
        state.PauseTiming();
        hf = bench_terrain();
        state.ResumeTiming();
        tool.apply();
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    done = true;
    _height_field_ = nullptr;
}
BENCHMARK(BM_RainErodeWatched)->ArgName("watched")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace
{

// A rain-erode run of 20 sweeps on the 1024 x 1024 map confined by a slope
// mask with a soft edge, unwatched (0) and watched with a copy published
// after every sweep (1): the difference over 20 is what each confined copy
// costs the run.
void BM_SlopeMaskedRunCopies(benchmark::State &state)
{
    terrainutil::heightfield hf = bench_terrain();
    _height_field_ = &hf;
    v_gui::live_heights live(std::chrono::steady_clock::duration::zero());
    live.set_watched(state.range(0) != 0);
    terrainutil::mask mask;
    mask.set_string_property("source", "slope");
    mask.set_float_property("low", 5.0f);
    mask.set_float_property("high", 40.0f);
    mask.set_float_property("softness", 4.0f);
    mask.properties_changed();
    terraintool::run_control control;
    control.set_iteration_listener(&live);
    control.set_confinement(&mask);
    terraintool::rain_erode tool;
    tool.attach(&control, "rain-erode");
    tool.set_int_property("num-iterations", 20);
    tool.properties_changed();
    for (auto _ : state) {
        state.PauseTiming();
        hf = bench_terrain();
        state.ResumeTiming();
        tool.apply();
        live.give_back(live.take());
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    _height_field_ = nullptr;
}
BENCHMARK(BM_SlopeMaskedRunCopies)->ArgName("watched")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
