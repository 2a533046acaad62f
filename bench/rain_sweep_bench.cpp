#include <benchmark/benchmark.h>

#include "reference/rain_sweep.h"
#include "reference/random_terrain.h"
#include "terrain/rain_sweep.h"

namespace
{

// One sweep of the 1024 x 1024 map at slough-width 1.5.
template <bool Fast> void rain_erosion_sweep(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 3);
    for (auto _ : state) {
        if constexpr (Fast)
            terrainutil::rain_erosion_sweep(hf, 0.1f, 1.5f);
        else
            reference::rain_erosion_sweep(hf, 0.1f, 1.5f);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

// The tiled order on as many threads as the argument says, against the
// sequential sweep above in the same run.
void rain_erosion_sweep_tiled(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 3);
    platform::worker_pool workers(unsigned(state.range(0)));
    for (auto _ : state) {
        terrainutil::rain_erosion_sweep_tiled(hf, 0.1f, 1.5f, workers);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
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
