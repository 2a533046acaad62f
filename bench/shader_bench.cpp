#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "reference/shader_reference.h"
#include "view/lambert_shader.h"

namespace
{

// A 1024 x 1024 terrain with every band and both gentle and rough slopes.
const terrainutil::heightfield &bench_terrain()
{
    static const terrainutil::heightfield hf = [] {
        terrainutil::heightfield t;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> noise(-20.0f, 20.0f);
        float *h = t.data();
        for (std::uint32_t y = 0; y < t.height(); ++y)
            for (std::uint32_t x = 0; x < t.width(); ++x)
                h[y * t.width() + x] = 550.0f + 500.0f * std::sin(x * 0.011f) * std::cos(y * 0.017f) + noise(rng);
        return t;
    }();
    return hf;
}

template <class Shade> void shade_whole_map(benchmark::State &state, Shade shade)
{
    terrainutil::heightfield hf = bench_terrain();
    platform::image_buffer image({0, 0, 1024, 1024});
    v_gui::lambertShader shader;
    shader.create_colormaps();
    for (auto _ : state) {
        shade(shader, image, hf);
        benchmark::DoNotOptimize(image.bits());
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
