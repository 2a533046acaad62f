#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "reference/random_terrain.h"
#include "terrain/heightfield.h"

// The set-up every whole-map benchmark shares: a random terrain of `side` x
// `side` from `seed`, and `step(terrain)` once an iteration, each step going
// on from the heights the one before left.
template <class Step> void time_steps(benchmark::State &state, std::uint32_t side, std::uint32_t seed, Step step)
{
    terrainutil::heightfield hf = reference::random_terrain(side, side, seed);
    for (auto _ : state) {
        step(hf);
        benchmark::DoNotOptimize(hf.data()[0]);
    }
}

// The same on the editor's 1024 x 1024 map, its samples counted as items.
template <class Step> void time_steps_1024(benchmark::State &state, std::uint32_t seed, Step step)
{
    time_steps(state, 1024, seed, step);
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
