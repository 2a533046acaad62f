#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>

#include "bench_terrain.h"
#include "view/gl/headless_context.h"
#include "view/gl/offscreen_render.h"
#include "view/gl/terrain_renderer.h"

namespace
{

// A headless context and a renderer in it, or the reason there is none.
struct gl_bench {
    std::string why;
    std::unique_ptr<v_gui::headless_context> context = v_gui::headless_context::create(why);
    v_gui::lambertShader shader = [] {
        v_gui::lambertShader s;
        s.create_colormaps();
        return s;
    }();
    std::unique_ptr<v_gui::terrain_renderer> renderer =
        context ? std::make_unique<v_gui::terrain_renderer>(shader) : nullptr;

    bool usable(benchmark::State &state)
    {
        if (!context)
            state.SkipWithError(("no OpenGL: " + why).c_str());
        return context != nullptr;
    }
};

// The 3D view orbiting a 1024 x 1024 terrain at 1280 x 720, off-screen: a new
// azimuth every frame, as a drag does. Reports frames per second.
void BM_Orbit3D(benchmark::State &state)
{
    gl_bench gl;
    if (!gl.usable(state))
        return;
    v_gui::terrain_renderer &renderer = *gl.renderer;
    renderer.set_heights(bench_terrain());
    renderer.set_tiled(state.range(0) != 0);
    v_gui::offscreen_target target(1280, 720);
    v_gui::orbit_camera camera;
    target.draw(renderer, camera);
    const std::clock_t cpu_before = std::clock();
    for (auto _ : state) {
        camera.azimuth_degrees += 1.0f;
        target.draw(renderer, camera);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // The processor time of all the driver's threads per frame: what a busy
    // machine cannot hide.
    state.counters["cpu_ms_per_frame"] =
        1000.0 * double(std::clock() - cpu_before) / CLOCKS_PER_SEC / double(state.iterations());
}
BENCHMARK(BM_Orbit3D)->ArgName("tiled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new terrain for the 3D view: the upload and the sunlight and shadows of
// every sample, as after each change and each copy of a run.
void BM_NewHeights3D(benchmark::State &state)
{
    gl_bench gl;
    if (!gl.usable(state))
        return;
    v_gui::terrain_renderer &renderer = *gl.renderer;
    v_gui::offscreen_target target(16, 16);
    for (auto _ : state) {
        renderer.set_heights(bench_terrain());
        target.draw(renderer, v_gui::orbit_camera{});
    }
}
BENCHMARK(BM_NewHeights3D)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
