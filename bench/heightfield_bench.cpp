#include <benchmark/benchmark.h>

#include "reference/brush.h"
#include "reference/random_terrain.h"
#include "reference/smooth.h"
#include "terrain/heightfield.h"

namespace
{

// Strokes spread over the map, at whole-number centres as the sweeps and
// ridge walks make them, or at fractional ones.
void ring_brush_radius_4(benchmark::State &state, bool fast, float fraction)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 1);
    float x = fraction, y = fraction;
    for (auto _ : state) {
        if (fast)
            hf.raise(x, y, 0.1f, 4.0f);
        else
            reference::raise(hf, x, y, 0.1f, 4.0f);
        x = x < 1023.0f ? x + 7.0f : fraction;
        y = y < 1023.0f ? y + 1.0f : fraction;
    }
    benchmark::DoNotOptimize(hf.data()[0]);
    state.SetItemsProcessed(state.iterations());
}

template <bool Fast> void whole_map_smooth(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 2);
    for (auto _ : state) {
        if constexpr (Fast)
            hf.smooth(0, 0, 1024, 1024);
        else
            reference::smooth(hf, 0, 0, 1024, 1024);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1025 * 1025);
}

BENCHMARK_CAPTURE(ring_brush_radius_4, whole_centre_plain, false, 0.0f)->Name("RingBrush/radius4/plain");
BENCHMARK_CAPTURE(ring_brush_radius_4, whole_centre_fast, true, 0.0f)->Name("RingBrush/radius4/fast");
BENCHMARK_CAPTURE(ring_brush_radius_4, fractional_plain, false, 0.25f)
    ->Name("RingBrush/radius4_fractional_centre/plain");
BENCHMARK_CAPTURE(ring_brush_radius_4, fractional_fast, true, 0.25f)->Name("RingBrush/radius4_fractional_centre/fast");
BENCHMARK(whole_map_smooth<false>)->Name("Smooth/whole_map/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(whole_map_smooth<true>)->Name("Smooth/whole_map/fast")->Unit(benchmark::kMillisecond);

} // namespace
