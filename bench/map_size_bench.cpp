#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/worker_pool.h"
#include "reference/random_terrain.h"
#include "support/timed_steps.h"
#include "terrain/droplet_erosion.h"
#include "terrain/hydraulic_erosion.h"
#include "terrain/rain_sweep.h"
#include "terrain/thermal_erosion.h"
#include "view/lambert_shader.h"

namespace
{

// How the whole-map kernels grow with the map: each reports its cost per
// sample, which should stay flat as the side grows from 1024 to 16384.
// 16384 a side takes minutes and, for the hydraulic model, 12 GiB: it runs
// only with VELLACOR_BENCH_16384=1 in the environment.
std::vector<std::int64_t> sides()
{
    const char *largest = std::getenv("VELLACOR_BENCH_16384");
    if (largest && std::string_view(largest) == "1")
        return {1024, 4096, 16384};
    return {1024, 4096};
}

std::uint32_t side_of(const benchmark::State &state)
{
    return std::uint32_t(state.range(0));
}

void per_sample(benchmark::State &state, std::uint32_t side)
{
    state.counters["per_sample"] = benchmark::Counter(
        double(side) * side, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// time_steps at the side the argument names, its cost told per sample.
template <class Step> void steps_by_size(benchmark::State &state, std::uint32_t seed, Step step)
{
    time_steps(state, side_of(state), seed, step);
    per_sample(state, side_of(state));
}

void rain_sweep_by_size(benchmark::State &state)
{
    steps_by_size(state, 3, [](terrainutil::heightfield &hf) { terrainutil::rain_erosion_sweep(hf, 0.1f, 1.5f); });
}

void smooth_by_size(benchmark::State &state)
{
    const float side = float(side_of(state));
    steps_by_size(state, 2, [side](terrainutil::heightfield &hf) { hf.smooth(0, 0, side, side); });
}

void shade_by_size(benchmark::State &state)
{
    const auto side = side_of(state);
    terrainutil::heightfield hf = reference::random_terrain(side, side, 7);
    platform::image_buffer image({0, 0, float(side - 1), float(side - 1)});
    v_gui::lambertShader shader;
    shader.create_colormaps();
    for (auto _ : state) {
        shader.Shade(&image, &hf, {0, 0, float(side), float(side)});
        benchmark::DoNotOptimize(image.bits());
        benchmark::ClobberMemory();
    }
    per_sample(state, side);
}

void tiled_rain_sweep_by_size(benchmark::State &state)
{
    platform::worker_pool workers;
    steps_by_size(state, 3, [&](terrainutil::heightfield &hf) {
        terrainutil::rain_erosion_sweep_tiled(hf, 0.1f, 1.5f, workers);
    });
}

void hydraulic_step_by_size(benchmark::State &state)
{
    terrainutil::hydraulic_erosion model(side_of(state), side_of(state), {0.01f, 0.02f, 3.0f, 0.1f, 0.3f});
    platform::worker_pool workers;
    steps_by_size(state, 3, [&](terrainutil::heightfield &hf) { model.step(hf, workers); });
}

void thermal_step_by_size(benchmark::State &state)
{
    terrainutil::thermal_erosion erosion(0.84f, 0.5f);
    platform::worker_pool workers;
    steps_by_size(state, 4, [&](terrainutil::heightfield &hf) { erosion.step(hf, workers); });
}

// A copy into a spare of the same size, as a watched run hands the 3D view one
// every interval: it goes over the spare's heights, never a new map.
void copy_into_spare_by_size(benchmark::State &state)
{
    const auto side = side_of(state);
    const terrainutil::heightfield source = reference::random_terrain(side, side, 6);
    terrainutil::heightfield spare(side, side);
    for (auto _ : state) {
        spare = source;
        benchmark::DoNotOptimize(spare.data()[0]);
    }
    per_sample(state, side);
}

// A batch of droplets is the same number on any map: its cost is per droplet.
void droplet_batch_by_size(benchmark::State &state)
{
    platform::worker_pool workers;
    std::uint64_t first = 0;
    time_steps(state, side_of(state), 5, [&](terrainutil::heightfield &hf) {
        terrainutil::roll_droplets(hf, {1, 30, 3, 0.05f, 4.0f, 0.1f, 0.1f, 0.01f}, first, terrainutil::droplet_batch,
                                   workers, [](std::uint64_t) { return true; });
        first += terrainutil::droplet_batch;
    });
    state.counters["per_droplet"] =
        benchmark::Counter(double(terrainutil::droplet_batch),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A 1024 x 1024 view of the whole map, zoomed out to fit: its cost follows
// the screen, whatever the map's size.
void fitted_view_by_size(benchmark::State &state)
{
    const auto side = side_of(state);
    terrainutil::heightfield hf = reference::random_terrain(side, side, 7);
    platform::image_buffer screen({0, 0, 1023, 1023});
    v_gui::lambertShader shader;
    shader.create_colormaps();
    for (auto _ : state) {
        shader.ShadeSampled(&screen, hf, 0, 0, side / 1024);
        benchmark::DoNotOptimize(screen.bits());
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(fitted_view_by_size)
    ->Name("BySize/FittedView")
    ->ArgsProduct({sides()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(rain_sweep_by_size)->Name("BySize/RainSweep")->ArgsProduct({sides()})->Unit(benchmark::kMillisecond);
BENCHMARK(tiled_rain_sweep_by_size)
    ->Name("BySize/TiledRainSweep")
    ->ArgsProduct({sides()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(smooth_by_size)->Name("BySize/Smooth")->ArgsProduct({sides()})->Unit(benchmark::kMillisecond);
BENCHMARK(shade_by_size)->Name("BySize/Shade")->ArgsProduct({sides()})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(copy_into_spare_by_size)->Name("BySize/CopyIntoSpare")->ArgsProduct({sides()})->Unit(benchmark::kMillisecond);
BENCHMARK(hydraulic_step_by_size)
    ->Name("BySize/HydraulicStep")
    ->ArgsProduct({sides()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(thermal_step_by_size)
    ->Name("BySize/ThermalStep")
    ->ArgsProduct({sides()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(droplet_batch_by_size)
    ->Name("BySize/DropletBatch")
    ->ArgsProduct({sides()})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
