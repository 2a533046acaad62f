#include <benchmark/benchmark.h>

#include "reference/random_terrain.h"
#include "terrain/rain_sweep.h"
#include "view/lambert_shader.h"

namespace
{

// How the whole-map kernels grow with the map: each reports its cost per
// sample, which should stay flat as the side grows from 1024 to 16384.

void per_sample(benchmark::State &state, std::uint32_t side)
{
    state.counters["per_sample"] = benchmark::Counter(
        double(side) * side, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void rain_sweep_by_size(benchmark::State &state)
{
    const auto side = std::uint32_t(state.range(0));
    terrainutil::heightfield hf = reference::random_terrain(side, side, 3);
    for (auto _ : state) {
        terrainutil::rain_erosion_sweep(hf, 0.1f, 1.5f);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    per_sample(state, side);
}

void smooth_by_size(benchmark::State &state)
{
    const auto side = std::uint32_t(state.range(0));
    terrainutil::heightfield hf = reference::random_terrain(side, side, 2);
    for (auto _ : state) {
        hf.smooth(0, 0, float(side), float(side));
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    per_sample(state, side);
}

void shade_by_size(benchmark::State &state)
{
    const auto side = std::uint32_t(state.range(0));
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

// A 1024 x 1024 view of the whole map, zoomed out to fit: its cost follows
// the screen, whatever the map's size.
void fitted_view_by_size(benchmark::State &state)
{
    const auto side = std::uint32_t(state.range(0));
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
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(rain_sweep_by_size)
    ->Name("BySize/RainSweep")
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(smooth_by_size)->Name("BySize/Smooth")->Arg(1024)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);
BENCHMARK(shade_by_size)
    ->Name("BySize/Shade")
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
