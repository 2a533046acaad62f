/*
 * Times three height edits, each in a plain reference form and a fast one: raising with a small
 * brush, smoothing the whole map and smoothing an irregular region. Both forms of a pair start
 * from a random terrain of the same seed, so they see the same heights. The edits pile up on that
 * one map from iteration to iteration, as nothing resets it.
 */
#include <benchmark/benchmark.h>

#include "platform/region.h"
#include "reference/brush.h"
#include "reference/random_terrain.h"
#include "reference/smooth.h"
#include "terrain/heightfield.h"

namespace
{

// Strokes that walk the map one sample at a time, as the sweeps and ridge
// walks make them, at whole-number centres or at fractional ones.
void ring_brush_radius_4(benchmark::State &state, bool fast, float fraction)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 1);
    float x = fraction, y = fraction;
    for (auto _ : state) {
        if (fast)
            hf.raise(x, y, 0.1f, 4.0f);
        else
            reference::raise(hf, x, y, 0.1f, 4.0f);
        // y goes up by one until it is no longer below 1023, then returns to fraction. With
        // fraction 0.25 it runs from 0.25 to 1023.25.
        y = y < 1023.0f ? y + 1.0f : fraction;
        // x moves only when y has just gone back to its start, and wraps the same way. The exact
        // comparison holds because y is then assigned fraction itself.
        x = y != fraction ? x : x < 1023.0f ? x + 1.0f : fraction;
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
    // Counts 0 to 1024 with both ends included, which is 1025 points a side.
    state.SetItemsProcessed(state.iterations() * 1025 * 1025);
}

// The region of one ridge walk: 120 squares growing from side 1 to 13 along a
// diagonal, then smoothed.
template <class Region> Region ridge_walk_region()
{
    // The region type is a parameter so that the fast and plain regions are built from exactly the
    // same squares.
    Region rg;
    float x = 300.25f, y = 400.75f;
    for (int k = 0; k < 120; ++k) {
        // Half the side of the square: 0.5 at k = 0 and 6.45 at k = 119, for sides of 1 and 12.9.
        const float h = (1.0f + 0.1f * float(k)) * 0.5f;
        rg.include({x - h, y - h, x + h, y + h});
        x += 1.0f;
        // y stands still whenever k is a multiple of 3, so over the 120 steps x moves by 120 and y
        // by 80.
        y += k % 3 ? 1.0f : 0.0f;
    }
    return rg;
}

template <bool Fast> void ridge_walk_smoothregion(benchmark::State &state)
{
    terrainutil::heightfield hf = reference::random_terrain(1024, 1024, 4);
    // Built ahead of the loop, so the timing covers the smoothing and not the gathering of
    // squares.
    const auto fast_region = ridge_walk_region<platform::region>();
    const auto plain_region = ridge_walk_region<reference::region>();
    for (auto _ : state) {
        if constexpr (Fast)
            hf.smoothregion(fast_region);
        else
            reference::smoothregion(hf, plain_region);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
}

BENCHMARK_CAPTURE(ring_brush_radius_4, whole_centre_plain, false, 0.0f)->Name("RingBrush/radius4/plain");
BENCHMARK_CAPTURE(ring_brush_radius_4, whole_centre_fast, true, 0.0f)->Name("RingBrush/radius4/fast");
BENCHMARK_CAPTURE(ring_brush_radius_4, fractional_plain, false, 0.25f)
    ->Name("RingBrush/radius4_fractional_centre/plain");
BENCHMARK_CAPTURE(ring_brush_radius_4, fractional_fast, true, 0.25f)->Name("RingBrush/radius4_fractional_centre/fast");
BENCHMARK(ridge_walk_smoothregion<false>)
    ->Name("SmoothRegion/ridge_walk_120_squares/plain")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ridge_walk_smoothregion<true>)
    ->Name("SmoothRegion/ridge_walk_120_squares/fast")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(whole_map_smooth<false>)->Name("Smooth/whole_map/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(whole_map_smooth<true>)->Name("Smooth/whole_map/fast")->Unit(benchmark::kMillisecond);

} // namespace
