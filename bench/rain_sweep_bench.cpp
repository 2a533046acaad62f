#include <benchmark/benchmark.h>

#include "reference/rain_sweep.h"
#include "support/timed_steps.h"
#include "terrain/rain_sweep.h"

namespace
{

// One sweep of the 1024 x 1024 map at slough-width 1.5.
template <bool Fast> void rain_erosion_sweep(benchmark::State &state)
{
    time_steps_1024(state, 3, [](terrainutil::heightfield &hf) {
        if constexpr (Fast)
            terrainutil::rain_erosion_sweep(hf, 0.1f, 1.5f);
        else
            reference::rain_erosion_sweep(hf, 0.1f, 1.5f);
    });
}

// The tiled order on as many threads as the argument says, against the
// sequential sweep above in the same run.
void rain_erosion_sweep_tiled(benchmark::State &state)
{
    platform::worker_pool workers(unsigned(state.range(0)));
    time_steps_1024(state, 3, [&](terrainutil::heightfield &hf) {
        terrainutil::rain_erosion_sweep_tiled(hf, 0.1f, 1.5f, workers);
    });
}

BENCHMARK(rain_erosion_sweep<false>)->Name("RainSweep/1024x1024_width1.5/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(rain_erosion_sweep<true>)->Name("RainSweep/1024x1024_width1.5/fast")->Unit(benchmark::kMillisecond);

BENCHMARK(rain_erosion_sweep_tiled)
    ->Name("RainSweep/1024x1024_width1.5/tiled")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(platform::every_core())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
