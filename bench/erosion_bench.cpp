/*
 * Times one step of hydraulic, thermal and droplet erosion at 1024 x 1024, the first two beside
 * plain single-threaded versions. Each function builds its model and worker pool first and hands
 * the timing helper a lambda, so only the step falls inside the timed loop. The terrain carries
 * over from one iteration to the next. For the pooled runs the registrations at the end supply the
 * thread count, read back through state.range(0).
 */
#include <benchmark/benchmark.h>

#include "platform/worker_pool.h"
#include "reference/hydraulic_step.h"
#include "reference/thermal_step.h"
#include "support/timed_steps.h"
#include "terrain/droplet_erosion.h"
#include "terrain/hydraulic_erosion.h"
#include "terrain/thermal_erosion.h"

namespace
{

// One step of each model on the editor's 1024 x 1024 map, on as many threads
// as the argument says: 1 is the plain single-threaded run in the same run.
void hydraulic_step(benchmark::State &state)
{
    // The model's sides must match the map time_steps_1024 makes. It is built once and keeps its
    // state across iterations.
    terrainutil::hydraulic_erosion model(1024, 1024, {0.01f, 0.02f, 3.0f, 0.1f, 0.3f});
    platform::worker_pool workers(unsigned(state.range(0)));
    time_steps_1024(state, 3, [&](terrainutil::heightfield &hf) { model.step(hf, workers); });
}

// The plain model of tests/reference: one field per quantity, one pass per
// stage, one thread.
void plain_hydraulic_step(benchmark::State &state)
{
    // The same five parameters and the same seed, 3, as hydraulic_step, so both start from the
    // same terrain and their times can be compared.
    reference::hydraulic_model model(1024, 1024, {0.01f, 0.02f, 3.0f, 0.1f, 0.3f});
    time_steps_1024(state, 3, [&](terrainutil::heightfield &hf) { model.step(hf); });
}

void thermal_step(benchmark::State &state)
{
    terrainutil::thermal_erosion erosion(0.84f, 0.5f);
    platform::worker_pool workers(unsigned(state.range(0)));
    time_steps_1024(state, 4, [&](terrainutil::heightfield &hf) { erosion.step(hf, workers); });
}

void plain_thermal_step(benchmark::State &state)
{
    time_steps_1024(state, 4, [](terrainutil::heightfield &hf) { reference::thermal_step(hf, 0.84f, 0.5f); });
}

// One batch of droplets.
void droplet_batch(benchmark::State &state)
{
    platform::worker_pool workers(unsigned(state.range(0)));
    // Moves on by droplet_batch after each iteration, so the batches start at 0, droplet_batch,
    // twice droplet_batch and so on, and none repeats the numbers of another.
    std::uint64_t first = 0;
    time_steps(state, 1024, 5, [&](terrainutil::heightfield &hf) {
        terrainutil::roll_droplets(hf, {1, 30, 3, 0.05f, 4.0f, 0.1f, 0.1f, 0.01f}, first, terrainutil::droplet_batch,
                                   workers, [](std::uint64_t) { return true; });
        first += terrainutil::droplet_batch;
    });
    // Items here are droplets, not samples, which is why this calls time_steps and not
    // time_steps_1024.
    state.SetItemsProcessed(state.iterations() * std::int64_t(terrainutil::droplet_batch));
}

} // namespace

// Wall time is needed for the pooled runs: the library's default processor time covers the main
// thread alone and would leave out work done on the pool's threads.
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
