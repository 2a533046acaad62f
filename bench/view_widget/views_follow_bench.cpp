#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include <QApplication>
#include <QTest>

#include "script/engine.h"
#include "view/widget/be_view.h"
#include "view/widget/terrain_3d_window.h"

namespace
{

// The process's peak resident set so far, in MiB.
double peak_rss_mib()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

// The terrain view and its 3D window over a terrain of `side` samples a side,
// both up to date, as the editor has them with View → 3D View open.
class open_views
{
  public:
    explicit open_views(std::uint32_t side)
    {
        {
            std::lock_guard idle(terrainscript::scriptengine()->lock);
            terrainutil::heightfield &hf = *view.workingSet().hf;
            std::vector<float> heights(std::size_t(side) * side);
            for (std::size_t i = 0; i < heights.size(); ++i)
                heights[i] = 100.0f + float(i % 977) * 0.5f;
            hf.assign(side, side, std::move(heights));
        }
        window.resize(320, 240);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        QObject::connect(window.terrain(), &QOpenGLWidget::frameSwapped, [this] { ++frames_; });
        change_to(1.0f);
        view.showCurrentTerrain();
        follow_change(1.0f);
    }

    // Sample 0 becomes `value` under the engine's lock, as a line would leave it.
    void change_to(float value)
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        view.workingSet().hf->data()[0] = value;
        view.workingSet().hf->dirty = true;
    }

    // The GUI thread's time until the 3D window has drawn a frame of heights
    // whose sample 0 is `value`: only its own work, never the waits between.
    std::chrono::duration<double> follow_change(float value)
    {
        std::chrono::duration<double> busy{};
        const unsigned long frames = frames_;
        while (window.terrain()->heights().data()[0] != value || frames_ == frames) {
            const auto start = std::chrono::steady_clock::now();
            QCoreApplication::processEvents();
            busy += std::chrono::steady_clock::now() - start;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return busy;
    }

    v_gui::beView view;
    v_gui::terrain3dWindow window{view};

  private:
    unsigned long frames_ = 0;
};

void counters(benchmark::State &state)
{
    state.counters["peak_rss_MiB"] = peak_rss_mib();
}

// A change that ends: the terrain view takes its copy and shades, and the 3D
// window takes the heights and draws them.
void BM_ChangeFollowedByBothViews(benchmark::State &state)
{
    open_views views(std::uint32_t(state.range(0)));
    float value = 2.0f;
    for (auto _ : state) {
        views.change_to(value);
        views.view.showCurrentTerrain();
        state.SetIterationTime(views.follow_change(value).count());
        value += 1.0f;
    }
    counters(state);
}

// A copy that a watched run publishes, taken by the 3D window's timer and drawn.
void BM_LiveCopyShown(benchmark::State &state)
{
    open_views views(std::uint32_t(state.range(0)));
    v_gui::live_heights &live = views.view.workingSet().live;
    terrainutil::heightfield running = *views.view.workingSet().hf;
    float value = 2.0f;
    for (auto _ : state) {
        // The run publishes at most once an interval.
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        running.data()[0] = value;
        live.iteration_ended(running);
        state.SetIterationTime(views.follow_change(value).count());
        value += 1.0f;
    }
    counters(state);
}

// At the two largest sides, each in a process of its own for its peak.
void largest_sides(benchmark::internal::Benchmark *b)
{
    b->ArgName("side")->Arg(8192)->Arg(16384)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ChangeFollowedByBothViews)->Apply(largest_sides);
BENCHMARK(BM_LiveCopyShown)->Apply(largest_sides);

} // namespace

// The views need a window system with OpenGL: xvfb-run on Mesa where there is no GPU.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
