/*
 * Checks what happens to work that waits for a busy engine when the user cancels it or quits.
 * hold_engine() posts a task that keeps the script thread occupied, so later double clicks in the
 * view and a save stay queued behind it. A test then sends Shift+Esc or destroys the window, and
 * looks at the job count, the heights, the console, the status posts or the saved file.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "history_fixture.h"
#include "support/scratch_dir.h"
#include "support/status_recorder.h"
#include "terrain/io/heightmap_file.h"
#include "view/dispatch.h"

namespace
{

using namespace std::chrono_literals;

// Holds the engine on the script thread until `until` says so, as a long run does.
void hold_engine(v_gui::script_thread &scripts, std::function<bool()> until)
{
    // The flag is shared with the task, which may still run after this function has returned.
    // Whatever `until` refers to has to outlive the task as well.
    auto holding = std::make_shared<std::atomic<bool>>(false);
    scripts.post_task([holding, until = std::move(until)] {
        *holding = true;
        while (!until())
            std::this_thread::sleep_for(1ms);
    });
    // Returns once the task has begun, so what is posted next lines up behind it.
    ASSERT_TRUE(gui_test::eventually([&] { return holding->load(); }, 60000));
}

class ThreadedRunQueue : public editor_history_test
{
  protected:
    void queue_view_runs(int runs)
    {
        for (int i = 0; i < runs; ++i)
            QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        ASSERT_EQ(v_gui::num_waiting_jobs.load(), runs);
    }
};

TEST_F(ThreadedRunQueue, ShiftEscEndsEveryQueuedRunAndLaterRunsApply)
{
    roughen();
    const terrainutil::heightfield before = terrain();
    std::atomic<bool> release{false};
    hold_engine(window.scripts(), [&] { return release.load(); });
    queue_view_runs(25);

    // The order matters: the runs are cancelled while the engine is still held, since a run let go
    // first could change the heights.
    QTest::keyClick(&console(), Qt::Key_Escape, Qt::ShiftModifier);
    release = true;
    ASSERT_TRUE(gui_test::eventually([] { return v_gui::num_waiting_jobs == 0; }, 60000));
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, 60000)) << console().text();
    EXPECT_TRUE(same_heights(terrain(), before));
    EXPECT_NE(console().text().find("[25] done\n"), std::string::npos) << "every run still says it is done";

    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    ASSERT_TRUE(gui_test::eventually([] { return v_gui::num_waiting_jobs == 0; }, 60000));
    EXPECT_FALSE(same_heights(terrain(), before)) << "a run started after the cancel applies";
}

// Quitting while work waits: tool runs end without running, what was asked to
// be written is written.
class ThreadedQuit : public ::testing::Test
{
  protected:
    std::unique_ptr<v_gui::beWindow> window =
        std::make_unique<v_gui::beWindow>(platform::rect{50, 50, 600, 400}, "vellacor");
    scratch_dir dir{"vellacor-quit-"};

    // Holds the engine as a run does that stops once cancelled.
    void start_long_run()
    {
        window->show();
        terraintool::run_control &control = window->view->workingSet().control;
        // No test sets this flag itself; destroying the window has to request the cancel, or the
        // task would never end.
        hold_engine(window->scripts(), [&control] { return control.cancel_requested(); });
    }
};

TEST_F(ThreadedQuit, SaveAskedForDuringARunIsWritten)
{
    start_long_run();
    platform::message m(v_gui::save_what);
    m.add_string("directory", dir.path().string());
    m.add_string("name", "saved.hm");
    window->MessageReceived(m);
    window.reset();

    terrainutil::heightfield read;
    std::string error;
    EXPECT_TRUE(terrainutil::open_heightmap(read, (dir.path() / "saved.hm").string(), error)) << error;
}

TEST_F(ThreadedQuit, QueuedViewRunsEndWithoutRunning)
{
    window->scripts().post("use \"cf-builder\"");
    start_long_run();
    for (int i = 0; i < 25; ++i)
        QTest::mouseDClick(window->view, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // Made after the runs are queued and before the window goes, so it records only what is posted
    // while quitting.
    status_recorder runs;
    window.reset();

    EXPECT_EQ(v_gui::num_waiting_jobs.load(), 0);
    EXPECT_EQ(std::ranges::count_if(runs.posts, [](const posted &p) { return p.what == platform::status_title_what; }),
              0)
        << "a queued run started its tool";
}

} // namespace
