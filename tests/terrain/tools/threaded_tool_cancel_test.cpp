/*
 * Checks that a run under a run_control can be stopped from another thread, and that being
 * controlled does not change what a run computes. Runs far too long to finish are started on a
 * second thread and cancelled once the observer and the status sink show them under way. Short
 * runs are made twice from the same random state, with and without a control, and compared. The
 * rest covers how long a cancel lasts and smoothing in strips.
 */
#include <atomic>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/clock_seed.h"
#include "support/tool_fixture.h"
#include "terrain/tools/collagen_builder.h"
#include "terrain/tools/collagen_peak_builder.h"
#include "terrain/tools/droplet_erode.h"
#include "terrain/tools/fractal_builder.h"
#include "terrain/tools/fractal_deposit.h"
#include "terrain/tools/hydraulic_erode.h"
#include "terrain/tools/rain_erode.h"
#include "terrain/tools/ridge_deposit.h"
#include "terrain/tools/ridge_erode.h"
#include "terrain/tools/run_control.h"
#include "terrain/tools/stoppable_smooth.h"
#include "terrain/tools/thermal_erode.h"

namespace
{

using terraintool::run_control;
using terraintool::tool_base;

// A parameter's description as a test name: letters and digits, the rest '_'.
std::string test_name(std::string text)
{
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold.
    for (char &c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return text;
}

// Counts the percent messages of a run, from whichever thread posts them.
class counting_sink : public platform::status_sink
{
  public:
    void post(const platform::message &m) override
    {
        // Titles pass through the same sink and must not count as progress.
        if (m.what == platform::status_percent_what)
            ++percents;
    }
    // Atomic because the test thread polls it while the run is posting.
    std::atomic<long> percents{0};
};

// What the observer saw: runs started and finished, and how the last one ended.
class run_log : public terraintool::run_observer
{
  public:
    void run_starting(const char *name, terrainutil::heightfield &) override
    {
        std::lock_guard guard(mutex_);
        // The name doubles as the "has started" flag, so it is set under the lock before the
        // waiter is woken.
        started_ = name;
        changed_.notify_all();
    }
    void run_finished(const char *name, terrainutil::heightfield &, bool cancelled) override
    {
        // Nobody is notified here; the tests read these values once the run has returned or its
        // thread has been joined.
        std::lock_guard guard(mutex_);
        finished_ = name;
        cancelled_ = cancelled;
    }
    void wait_for_start()
    {
        std::unique_lock guard(mutex_);
        // The condition is checked before sleeping, so a run that started before this call is not
        // missed.
        changed_.wait(guard, [this] { return !started_.empty(); });
    }
    std::string finished()
    {
        std::lock_guard guard(mutex_);
        return finished_;
    }
    bool cancelled()
    {
        std::lock_guard guard(mutex_);
        return cancelled_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string started_, finished_;
    bool cancelled_ = false;
};

// A tool set up so that a whole run would take hours on a 1024 x 1024 map;
// `progress_posts` says whether its loop posts percent messages as it goes.
struct endless_run {
    const char *name;
    std::function<std::unique_ptr<tool_base>()> make;
    bool progress_posts;
    // Lets the test framework print a parameter by its name when a test fails.
    friend std::ostream &operator<<(std::ostream &os, const endless_run &r) { return os << r.name; }
};

template <class Tool> std::unique_ptr<tool_base> made(const std::function<void(Tool &)> &setup)
{
    auto tool = std::make_unique<Tool>();
    // The setup writes fields directly and leaves the properties at their defaults. A property
    // write afterwards would copy those defaults back over the fields.
    setup(*tool);
    return tool;
}

// Some rows are long through their count, two billion iterations or droplets, others through the
// size of a single step. The large values must still pass the tools' own range checks, or the run
// would be refused instead of cancelled: a ridge length of 100000 is under the limit of 2097152.
const endless_run endless_runs[] = {
    {"cf-builder", [] { return made<terraintool::collagen_builder>([](auto &t) { t.num_iterations = 2000000000; }); },
     true},
    {"cf-peak-builder",
     [] { return made<terraintool::collagen_peak_builder>([](auto &t) { t.num_iterations = 2000000000; }); }, true},
    {"wide cf-builder",
     [] {
         // Only ten iterations, each enormous: a tool that looked for a cancel just between
         // iterations would stop far too late.
         return made<terraintool::collagen_builder>([](auto &t) {
             t.num_iterations = 10;
             t.ridge_width = 1000000.0f;
         });
     },
     true},
    {"ridge-erode", [] { return made<terraintool::erode>([](auto &t) { t.erosion_length = 100000.0f; }); }, true},
    {"ridge-deposit", [] { return made<terraintool::deposit>([](auto &t) { t.deposit_length = 100000.0f; }); }, true},
    {"fractal-deposit",
     [] { return made<terraintool::fractal_deposit>([](auto &t) { t.deposit_length = 100000.0f; }); }, true},
    {"rain-erode", [] { return made<terraintool::rain_erode>([](auto &t) { t.num_iterations = 2000000000; }); }, true},
    {"wide rain-erode",
     [] {
         // The width 262144 is below the 8388608 at which rain-erode refuses to run.
         return made<terraintool::rain_erode>([](auto &t) {
             t.num_iterations = 10;
             t.slough_width = 262144.0f;
         });
     },
     true},
    {"tiled rain-erode",
     [] {
         return made<terraintool::rain_erode>([](auto &t) {
             t.num_iterations = 2000000000;
             t.schedule = terraintool::rain_erode::tiled_schedule;
         });
     },
     true},
    {"thermal-erode", [] { return made<terraintool::thermal_erode>([](auto &t) { t.num_iterations = 2000000000; }); },
     true},
    {"wide tiled rain-erode",
     [] {
         return made<terraintool::rain_erode>([](auto &t) {
             t.num_iterations = 10;
             t.slough_width = 200.0f;
             t.schedule = terraintool::rain_erode::tiled_schedule;
         });
     },
     true},
    {"hydraulic-erode",
     [] { return made<terraintool::hydraulic_erode>([](auto &t) { t.num_iterations = 2000000000; }); }, true},
    {"droplet-erode", [] { return made<terraintool::droplet_erode>([](auto &t) { t.num_droplets = 2000000000; }); },
     true},
    {"fractal-builder",
     [] {
         return made<terraintool::fractalizer>([](auto &t) {
             t.end_x = 2000000.0f;
             t.end_y = 2000000.0f;
         });
     },
     false},
    {"peak smoothing",
     [] {
         // With no iterations the building loop has nothing to do, so the time goes into smoothing
         // the huge peak area and the cancel has to take effect there.
         return made<terraintool::collagen_peak_builder>([](auto &t) {
             t.num_iterations = 0;
             t.peak_size = 4000000.0f;
             t.start_x = 0.0f;
             t.start_y = 0.0f;
         });
     },
     false},
};

class ThreadedToolCancel : public ::testing::TestWithParam<endless_run>
{
  protected:
    // The tools reach the terrain and the status sink through globals, which therefore have to
    // point at this fixture's members before a tool runs.
    ThreadedToolCancel()
    {
        _height_field_ = &hf;
        initStatusWindow(&sink);
    }
    ~ThreadedToolCancel() override
    {
        // Both globals are cleared before the members they point to are destroyed.
        initStatusWindow(nullptr);
        _height_field_ = nullptr;
    }

    terrainutil::heightfield hf{1024, 1024, 100.0f};
    counting_sink sink;
    // Control and log belong to the fixture and so outlive the tool, which is a local of the test
    // and keeps using them until its run ends.
    run_control control;
    run_log log;
};

TEST_P(ThreadedToolCancel, StopsSoonAfterACancelFromAnotherThread)
{
    const std::unique_ptr<tool_base> tool = GetParam().make();
    // Attached before the thread starts, so that the run is under control from its beginning.
    tool->attach(&control, GetParam().name);
    control.set_observer(&log);
    std::thread run([&] { tool->apply(); });

    // The cancel has to wait for the start. A request made earlier would not apply to this run,
    // and the join below would then wait for hours.
    log.wait_for_start();
    // Well inside the loop: past the opening percent and the first of the loop's own.
    while (GetParam().progress_posts && sink.percents < 2)
        std::this_thread::yield();
    control.cancel_current();
    // There is no time limit here: a tool that ignored the cancel would show as a test that hangs.
    // After the join the log is final.
    run.join();

    EXPECT_EQ(log.finished(), GetParam().name);
    EXPECT_TRUE(log.cancelled());
}

INSTANTIATE_TEST_SUITE_P(ThreadedEveryTool, ThreadedToolCancel, ::testing::ValuesIn(endless_runs),
                         [](const auto &info) { return test_name(info.param.name); });

// Small runs of each tool: with a control and an observer they give the same
// heights and the same random draws as without.
struct short_run {
    const char *name;
    std::function<std::unique_ptr<tool_base>()> make;
    friend std::ostream &operator<<(std::ostream &os, const short_run &r) { return os << r.name; }
};

const short_run short_runs[] = {
    {"cf-builder", [] { return made<terraintool::collagen_builder>([](auto &t) { t.num_iterations = 20; }); }},
    {"cf-peak-builder",
     [] {
         return made<terraintool::collagen_peak_builder>([](auto &t) {
             t.num_iterations = 20;
             t.start_x = 30.0f;
             t.peak_size = 20.0f;
         });
     }},
    {"ridge-erode", [] { return made<terraintool::erode>([](auto &t) { t.erosion_percent = 0.25f; }); }},
    {"ridge-deposit", [] { return made<terraintool::deposit>([](auto &t) { t.deposit_percent = 0.25f; }); }},
    {"fractal-deposit", [] { return made<terraintool::fractal_deposit>([](auto &t) { t.deposit_percent = 0.25f; }); }},
    {"rain-erode", [] { return made<terraintool::rain_erode>([](auto &t) { t.num_iterations = 3; }); }},
    {"fractal-builder", [] { return made<terraintool::fractalizer>([](auto &) {}); }},
    {"tiled rain-erode",
     [] {
         return made<terraintool::rain_erode>([](auto &t) {
             t.num_iterations = 3;
             t.schedule = terraintool::rain_erode::tiled_schedule;
         });
     }},
    {"thermal-erode", [] { return made<terraintool::thermal_erode>([](auto &t) { t.num_iterations = 3; }); }},
    {"hydraulic-erode", [] { return made<terraintool::hydraulic_erode>([](auto &t) { t.num_iterations = 3; }); }},
    {"droplet-erode", [] { return made<terraintool::droplet_erode>([](auto &t) { t.num_droplets = 500; }); }},
};

class ToolUnderControl : public tool_test, public ::testing::WithParamInterface<short_run>
{
  protected:
    // The tool's run from a fixed random state, on a copy of the rough terrain.
    terrainutil::heightfield run_once(run_control *c)
    {
        // The terrain and the tool are made anew on each call, so the second run inherits nothing
        // from the first.
        hf = reference::random_terrain(64, 64, 9);
        const std::unique_ptr<tool_base> tool = GetParam().make();
        if (c)
            tool->attach(c, GetParam().name);
        ::srandom(17);
        // Both random sources are fixed right before the run, after the tool is built and
        // attached, so draws made during setup could not shift the result.
        platform::fix_clock_seed(23);
        tool->apply();
        // The next number from the generator shows where the run left it: one draw more or less
        // would give a different value.
        drawn_after = ::random();
        return hf;
    }

    long drawn_after = 0;
};

TEST_P(ToolUnderControl, GivesTheHeightsOfAPlainRun)
{
    const terrainutil::heightfield plain = run_once(nullptr);
    // Saved now because the second run overwrites drawn_after.
    const long plain_next = drawn_after;
    run_control control;
    run_log log;
    control.set_observer(&log);
    // A request while no run is in progress is not aimed at the next one.
    control.cancel_current();
    EXPECT_TRUE(same_heights(run_once(&control), plain));
    EXPECT_EQ(drawn_after, plain_next) << "the same random draws";
    EXPECT_EQ(log.finished(), GetParam().name);
    EXPECT_FALSE(log.cancelled());
}

INSTANTIATE_TEST_SUITE_P(EveryTool, ToolUnderControl, ::testing::ValuesIn(short_runs),
                         [](const auto &info) { return test_name(info.param.name); });

TEST(RunControl, ACancelReachesOnlyTheRunInProgressUnlessAllAreCancelled)
{
    run_control control;
    // A tool without a control passes null, which counts as no request to stop.
    EXPECT_FALSE(terraintool::stop_requested(nullptr));
    control.start_run();
    EXPECT_FALSE(control.cancel_requested());
    control.cancel_current();
    EXPECT_TRUE(control.cancel_requested());
    // Starting a run drops a cancel aimed at the previous one, which is why a request made between
    // runs has no effect.
    control.start_run();
    EXPECT_FALSE(control.cancel_requested()) << "the next run starts afresh";
    // Unlike cancel_current, this one survives start_run and holds for the rest of the control's
    // life.
    control.cancel_all();
    EXPECT_TRUE(control.cancel_requested());
    control.start_run();
    EXPECT_TRUE(control.cancel_requested()) << "and so does every later one";
    control.cancel_current();
    EXPECT_TRUE(control.cancel_requested()) << "a later request does not undo cancel_all";
}

// Smoothing in strips gives the heights of one call, whatever the rectangle.
struct smooth_area {
    const char *what;
    float x1, y1, x2, y2;
    friend std::ostream &operator<<(std::ostream &os, const smooth_area &r) { return os << r.what; }
};

class StoppableSmooth : public ::testing::TestWithParam<smooth_area>
{
};

TEST_P(StoppableSmooth, GivesTheHeightsOfOneCall)
{
    const smooth_area a = GetParam();
    // Both calls work on copies of the same terrain, so any difference comes from cutting the area
    // into strips.
    terrainutil::heightfield expected = reference::random_terrain(64, 32, 4);
    terrainutil::heightfield strips = expected;
    expected.smooth(a.x1, a.y1, a.x2, a.y2);
    run_control control;
    // No cancel follows, so the strips must cover the whole area.
    control.start_run();
    terraintool::smooth_unless_stopped(strips, a.x1, a.y1, a.x2, a.y2, &control);
    EXPECT_TRUE(same_heights(strips, expected));
}

// The areas reach well beyond the 64 x 32 map on both sides. Two are reversed, y from 5 to 4 and x
// from 9 to 3, and two have a NaN or infinite edge; the strip version must then do just what one
// call does, even if that is nothing. The range from 4194296 to 4194312 has 4194304, or 2^22, in
// its middle, where the spacing of floats changes from a quarter to a half.
INSTANTIATE_TEST_SUITE_P(
    Areas, StoppableSmooth,
    ::testing::Values(
        smooth_area{"whole map", 0.0f, 0.0f, 64.0f, 32.0f}, smooth_area{"fractions", 0.5f, 3.25f, 40.75f, 30.5f},
        smooth_area{"negative and wrapping", -70.0f, -40.0f, 90.0f, 50.0f},
        smooth_area{"tall, a few columns per strip", -100.0f, -20000.0f, 300.0f, 20000.0f},
        smooth_area{"across the whole-number limit", 4194296.0f, 0.0f, 4194312.0f, 524288.0f},
        smooth_area{"fractional start past the limit", 4194300.5f, 2.0f, 4194310.0f, 300000.0f},
        smooth_area{"no rows", 0.0f, 5.0f, 64.0f, 4.0f}, smooth_area{"no columns", 9.0f, 0.0f, 3.0f, 9.0f},
        smooth_area{"NaN row", 0.0f, NAN, 10.0f, 10.0f}, smooth_area{"infinite start", -INFINITY, 0.0f, 3.0f, 5.0f}),
    [](const auto &info) { return test_name(info.param.what); });

TEST(StoppableSmoothStop, ACancelledRunSmoothsNothingMore)
{
    const terrainutil::heightfield rough = reference::random_terrain(64, 64, 5);
    terrainutil::heightfield hf = rough;
    run_control control;
    control.start_run();
    // The order matters: start_run after this would clear the request. With it pending before the
    // first strip, not one height may change.
    control.cancel_current();
    terraintool::smooth_unless_stopped(hf, 0.0f, 0.0f, 64.0f, 64.0f, &control);
    EXPECT_TRUE(same_heights(hf, rough));
}

} // namespace
