#include <benchmark/benchmark.h>

#include "platform/worker_pool.h"
#include "reference/hydraulic_step.h"
#include "reference/random_terrain.h"
#include "reference/thermal_step.h"
#include "terrain/droplet_erosion.h"
#include "terrain/hydraulic_erosion.h"
#include "terrain/thermal_erosion.h"

namespace
{

// One step of each model on the editor's 1024 x 1024 map, on as many threads
// as the argument says: 1 is the plain single-threaded run in the same run.
void hydraulic_step(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 3);
    terrainutil::hydraulic_erosion model(1024, 1024, {0.01f, 0.02f, 3.0f, 0.1f, 0.3f});
    platform::worker_pool workers(unsigned(state.range(0)));
    for (auto _ : state) {
        model.step(hf, workers);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

// The plain model of tests/reference: one field per quantity, one pass per
// stage, one thread.
void plain_hydraulic_step(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 3);
    reference::hydraulic_model model(1024, 1024, {0.01f, 0.02f, 3.0f, 0.1f, 0.3f});
    for (auto _ : state) {
        model.step(hf);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void thermal_step(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 4);
    terrainutil::thermal_erosion erosion(0.84f, 0.5f);
    platform::worker_pool workers(unsigned(state.range(0)));
    for (auto _ : state) {
        erosion.step(hf, workers);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void plain_thermal_step(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 4);
    for (auto _ : state) {
        reference::thermal_step(hf, 0.84f, 0.5f);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

// One batch of droplets.
void droplet_batch(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 5);
    platform::worker_pool workers(unsigned(state.range(0)));
    std::uint64_t first = 0;
    for (auto _ : state) {
        terrainutil::roll_droplets(hf, {1, 30, 3, 0.05f, 4.0f, 0.1f, 0.1f, 0.01f}, first, terrainutil::droplet_batch,
                                   workers, [](std::uint64_t) { return true; });
        first += terrainutil::droplet_batch;
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(terrainutil::droplet_batch));
}

} // namespace

BENCHMARK(hydraulic_step)
    ->Name("Hydraulic/1024x1024/step")
    ->Arg(1)
    ->Arg(platform::every_core())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(plain_hydraulic_step)->Name("Hydraulic/1024x1024/step/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(thermal_step)
    ->Name("Thermal/1024x1024/step")
    ->Arg(1)
    ->Arg(platform::every_core())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(plain_thermal_step)->Name("Thermal/1024x1024/step/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(droplet_batch)
    ->Name("Droplets/1024x1024/batch")
    ->Arg(1)
    ->Arg(platform::every_core())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
