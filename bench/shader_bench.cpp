/*
 * Times shading the whole terrain into an image, once with the plain reference and once with the
 * shader's own method. Both go through one template that prepares the same map, image and colour
 * maps before the loop, and differ only in the lambda they pass.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "bench_terrain.h"
#include "reference/shader_reference.h"
#include "view/lambert_shader.h"

namespace
{

template <class Shade> void shade_whole_map(benchmark::State &state, Shade shade)
{
    // A copy, because the shared terrain is const and the lambdas take a map they may change.
    terrainutil::heightfield hf = bench_terrain();
    platform::image_buffer image({0, 0, 1024, 1024});
    v_gui::lambertShader shader;
    shader.create_colormaps();
    for (auto _ : state) {
        shade(shader, image, hf);
        benchmark::DoNotOptimize(image.bits());
        // Together with the line above, makes the compiler treat the pixels as read, so it cannot
        // drop the writes.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}

void BM_ShadeWholeMap_Plain(benchmark::State &state)
{
    shade_whole_map(state, [](v_gui::lambertShader &s, platform::image_buffer &image, terrainutil::heightfield &hf) {
        reference::shade(s, &image, &hf, image.bounds());
    });
}

void BM_ShadeWholeMap_Fast(benchmark::State &state)
{
    shade_whole_map(state, [](v_gui::lambertShader &s, platform::image_buffer &image, terrainutil::heightfield &hf) {
        s.Shade(&image, &hf, image.bounds());
    });
}

} // namespace

BENCHMARK(BM_ShadeWholeMap_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadeWholeMap_Fast)->Unit(benchmark::kMillisecond)->UseRealTime();
