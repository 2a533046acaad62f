#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <vector>

#include "script/engine.h"
#include "terrain/heightfield.h"
#include "terrain/sculpt/dab.h"
#include "terrain/sculpt/mask.h"
#include "view/lambert_shader.h"
#include "view/point_capture_target.h"
#include "view/wrapped_rect.h"
#include "workspace/working_set.h"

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

// The working set on the rolling terrain, its lines run with the engine's
// output kept out of the figures.
class scripted_terrain
{
  public:
    scripted_terrain() : set_(view_), saved_(std::cout.rdbuf(quiet_.rdbuf())) { *set_.hf = rolling_terrain(); }
    ~scripted_terrain() { std::cout.rdbuf(saved_); }

    void run(std::initializer_list<const char *> lines)
    {
        for (const char *line : lines)
            terrainscript::scriptengine()->execute(line);
        quiet_.str("");
    }

  private:
    v_gui::headless_view view_;
    v_gui::working_set set_;
    std::ostringstream quiet_;
    std::streambuf *saved_;
};

// A rain-erosion sweep of the whole map, unmasked (0) and confined by a
// height mask (1): the mask costs one pass over the map after the run.
void BM_MaskedRun(benchmark::State &state)
{
    scripted_terrain terrain;
    terrain.run({"use \"mask\"", state.range(0) ? "set \"source\" = \"height\"" : "set \"source\" = \"none\"",
                 "set \"low\" = 110.0", "use \"rain-erode\"", "set \"num-iterations\" = 1"});
    for (auto _ : state)
        terrain.run({"apply"});
    terrain.run({"release"});
}
BENCHMARK(BM_MaskedRun)->ArgName("masked")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// The mask's blend alone after a run that changed every sample, by source:
// painted (0), height (1), slope (2); the painted layer half in, half out,
// with a soft edge between.
void BM_MaskConfine(benchmark::State &state)
{
    const terrainutil::heightfield before = rolling_terrain();
    terrainutil::heightfield after = before;
    terrainutil::mask mask;
    const char *sources[] = {"painted", "height", "slope"};
    mask.set_string_property("source", sources[state.range(0)]);
    mask.set_float_property("low", 110.0f);
    mask.set_float_property("softness", 5.0f);
    mask.paint(before.width(), before.height(), 512.0f, 512.0f, 300.0f, 0.5f, false);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < std::size_t(after.width()) * after.height(); ++i)
            after.data()[i] = before.data()[i] + 1.0f;
        state.ResumeTiming();
        mask.confine(before.data(), after);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MaskConfine)->ArgName("source")->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A stroke of radius 24 across a tenth of the map, unmasked (0) and confined by
// a slope mask (1): the mask is worked out only where the stroke reached.
void BM_MaskedStroke(benchmark::State &state)
{
    scripted_terrain terrain;
    terrain.run({"use \"mask\"", state.range(0) ? "set \"source\" = \"slope\"" : "set \"source\" = \"none\"",
                 "set \"high\" = 45.0", "release"});
    for (auto _ : state)
        terrain.run({"stroke 400,400 500,460"});
}
BENCHMARK(BM_MaskedStroke)->ArgName("masked")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// Re-shading after a dab of radius 64: its rectangle (0) or the whole map (1),
// as the view does while a stroke is dragged and after it runs.
void BM_ReshadeAfterDab(benchmark::State &state)
{
    terrainutil::heightfield hf = rolling_terrain();
    v_gui::lambertShader shader;
    shader.create_colormaps();
    platform::image_buffer image(platform::rect{0, 0, 1024, 1024});
    const platform::rect dab{500.0f - 65.0f, 400.0f - 65.0f, 500.0f + 65.0f, 400.0f + 65.0f};
    const platform::rect whole = image.bounds();
    for (auto _ : state) {
        shader.Shade(&image, &hf, state.range(0) ? whole : dab);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ReshadeAfterDab)->ArgName("whole")->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The same dab over the map's corner: the view cuts its rectangle into the
// four pieces inside the map; compare with BM_ReshadeAfterDab/whole:1.
void BM_ReshadeDabAcrossCorner(benchmark::State &state)
{
    terrainutil::heightfield hf = rolling_terrain();
    v_gui::lambertShader shader;
    shader.create_colormaps();
    platform::image_buffer image(platform::rect{0, 0, 1024, 1024});
    const std::vector<v_gui::sample_rect> pieces = v_gui::wrapped_pieces({-66, -66, 64, 64}, 1024, 1024);
    for (auto _ : state) {
        for (const v_gui::sample_rect &p : pieces)
            shader.Shade(&image, &hf, {float(p.left), float(p.top), float(p.right + 1), float(p.bottom + 1)});
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ReshadeDabAcrossCorner)->Unit(benchmark::kMicrosecond);

} // namespace
