#include <benchmark/benchmark.h>

#include <cmath>

#include "terrain/heightfield.h"
#include "terrain/sculpt/dab.h"

namespace
{

terrainutil::heightfield rolling_terrain()
{
    terrainutil::heightfield hf;
    for (std::uint32_t y = 0; y < hf.height(); ++y)
        for (std::uint32_t x = 0; x < hf.width(); ++x)
            hf.data()[x + hf.width() * y] = 100.0f + 50.0f * float(std::sin(x * 0.02) * std::cos(y * 0.03));
    return hf;
}

// One dab of radius 64 on a 1024 x 1024 map, in each mode.
void BM_Dab64(benchmark::State &state)
{
    terrainutil::heightfield hf = rolling_terrain();
    terrainutil::dab_settings dab;
    dab.mode = terrainutil::brush_mode(state.range(0));
    dab.radius = 64.0f;
    dab.strength = 0.01f;
    dab.flatten_to = 120.0f;
    for (auto _ : state) {
        terrainutil::apply_dab(hf, 500.25f, 400.5f, dab);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Dab64)->ArgName("mode")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

} // namespace
