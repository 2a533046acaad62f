/*
 * Exercises a whole editor from the outside: keys, clicks and window messages go in, and the
 * console transcript, painted pixels, heights and object properties are checked. Tool runs happen
 * on another thread, so tests poll until a result appears before comparing what depends on it.
 * Tests that write heights directly do so under the engine's lock, in a block that ends before the
 * next command needs the engine. Where a run has to last as long as a test wishes, an object whose
 * apply blocks is registered under a name and used like a tool.
 */
#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "editor_fixture.h"
#include "platform/worker_pool.h"
#include "script/object_manager.h"
#include "support/scratch_dir.h"
#include "view/dispatch.h"
#include "view/looper.h"
#include "view/widget/toolbox.h"

#include <QScreen>
#include <QSettings>

namespace
{

using gui_test::bgr;
using ThreadedEditor = editor_test;

// The colour of untouched terrain, in the order blue, green, red. Most pixel checks here ask
// whether a pixel still has it or has moved away from it.
constexpr bgr flat_colour{90, 178, 90};

// Gives the colour expected where the magnifier's frame crosses the terrain: flat_colour {90, 178,
// 90} becomes {165, 77, 165}.
bgr inverted(bgr c)
{
    return {255 - c.blue, 255 - c.green, 255 - c.red};
}

// Applying it blocks until the test lets it go: a tool run as long as needed.
class blocking_object : public terrainscript::script_object
{
  public:
    void properties_changed() override {}
    // Marks the terrain dirty, reports that it has begun, and then waits for release(). The order
    // matters to the tests: while it is blocked the terrain is dirty but no height has changed,
    // and the one changed sample, at (300, 300), appears only after the release.
    void apply() override
    {
        hfMgr()->dirty = true;
        std::unique_lock guard(mutex_);
        ++applies_;
        // The same condition variable serves both directions, so each side waits on its own
        // predicate and everyone is notified; a wake-up meant for the other side just goes back to
        // waiting.
        changed_.notify_all();
        changed_.wait(guard, [this] { return released_; });
        hfMgr()->sample(300, 300) = 900.0f;
    }
    // Blocks the calling thread without handling events or limiting the time, so the run must
    // already have been started. It returns at once if an apply has begun earlier, since applies_
    // is never lowered.
    void wait_for_first_apply()
    {
        std::unique_lock guard(mutex_);
        changed_.wait(guard, [this] { return applies_ > 0; });
    }
    // Opens the gate for good: released_ is never reset, so an apply that starts later finds its
    // predicate true and passes straight through.
    void release()
    {
        std::lock_guard guard(mutex_);
        released_ = true;
        changed_.notify_all();
    }

  private:
    // Guards applies_ and released_, which the test's thread and the running apply share.
    std::mutex mutex_;
    std::condition_variable changed_;
    int applies_ = 0;
    bool released_ = false;
};

TEST_F(ThreadedEditor, StartsWithTheBannerAndAPromptAboveTheTerrain)
{
    EXPECT_EQ(window.windowTitle(), "vellacor");
    EXPECT_EQ(v_gui::Con(), &console());
    EXPECT_EQ(console().text(), "vellacor, an interactive landscape editor\n\ncommand: ");
    EXPECT_TRUE(console().commandMode());
    // Both positions are mapped to the window because the two widgets have different parents, and
    // their own y values could not be compared.
    EXPECT_LT(console().mapTo(&window, QPoint(0, 0)).y(), view().parentWidget()->mapTo(&window, QPoint(0, 0)).y());
    EXPECT_EQ(terrainscript::objectmgr()->findobject("bitmap-editor-view"), &view());
    gui_test::screenshot(window, "editor-window");
}

TEST_F(ThreadedEditor, FlatTerrainIsShadedInOneColourWithAPatternedMargin)
{
    const QImage image = painted("view-flat");
    EXPECT_EQ(gui_test::pixel_at(image, 300, 300), flat_colour);
    // The last terrain sample: the terrain covers pixels 0 to 1023 both ways, and index 1024
    // already belongs to the margin.
    EXPECT_EQ(gui_test::pixel_at(image, 1023, 1023), flat_colour);
    EXPECT_FALSE(hfMgr()->dirty);
    // The pattern covers the image's extra column and row.
    EXPECT_NE(gui_test::pixel_at(image, 1024, 500), gui_test::pixel_at(image, 1024, 501));
    // In the bottom row neighbours along x must differ, where in the right column above they were
    // neighbours along y.
    EXPECT_NE(gui_test::pixel_at(image, 500, 1024), gui_test::pixel_at(image, 501, 1024));
    for (bgr c : {gui_test::pixel_at(image, 1024, 500), gui_test::pixel_at(image, 1024, 501)})
        EXPECT_TRUE(c == (bgr{0, 0, 0}) || c == (bgr{255, 255, 255})) << c;
}

TEST_F(ThreadedEditor, MagnifierFrameAndReadoutsFollowThePointer)
{
    // The frame checked below runs 20 pixels out from the pointer on each side, so its corners are
    // at (492, 364) and (532, 404).
    gui_test::move_pointer(view(), QPoint(512, 384));
    EXPECT_EQ(view().mouse_x, 512.0f);
    EXPECT_EQ(view().mouse_y, 384.0f);
    const QImage image = painted("view-pointer");
    // Steps of 5 from -20 to 20 give nine probes on each side, both corners included.
    for (int d = -20; d <= 20; d += 5) {
        EXPECT_EQ(gui_test::pixel_at(image, 512 - 20, 384 + d), inverted(flat_colour)) << "left side " << d;
        EXPECT_EQ(gui_test::pixel_at(image, 512 + 20, 384 + d), inverted(flat_colour)) << "right side " << d;
        EXPECT_EQ(gui_test::pixel_at(image, 512 + d, 384 - 20), inverted(flat_colour)) << "top side " << d;
        EXPECT_EQ(gui_test::pixel_at(image, 512 + d, 384 + 20), inverted(flat_colour)) << "bottom side " << d;
    }
    EXPECT_EQ(gui_test::pixel_at(image, 512 + 10, 384 + 10), flat_colour) << "inside the magnifier";

    // Some text above the frame (h:100.00) and below it (512.00, 384.00).
    auto has_dark_pixel = [&](int top, int bottom) {
        // Column 492 is the frame's left edge, 512 - 20. Black serves as proof of text because
        // neither the flat colour nor its inverse is black.
        for (int y = top; y <= bottom; ++y)
            for (int x = 492; x < 560; ++x)
                if (gui_test::pixel_at(image, x, y) == (bgr{0, 0, 0}))
                    return true;
        return false;
    };
    EXPECT_TRUE(has_dark_pixel(384 - 32, 384 - 22));
    EXPECT_TRUE(has_dark_pixel(384 + 22, 384 + 32));
}

TEST_F(ThreadedEditor, MovingThePointerLeavesNoTraceOfTheReadouts)
{
    // Enlarged so that both pointer places, (900, 300) and (100, 700), and the old readout can be
    // on the screen at once.
    window.resize(1200, 1200);
    painted("before-moves");
    const QPoint origin = view().mapTo(&window, QPoint(0, 0));
    QImage screen;
    // What the screen shows, redrawn only where the view asked to be; waits
    // until the frame around the pointer shows at its place.
    auto screen_shows_frame_at = [&](QPoint p) {
        return gui_test::eventually([&] {
            // The screen is grabbed instead of painting the view afresh, since a full repaint
            // would wipe out the very traces this test looks for.
            screen = window.screen()->grabWindow(window.winId()).toImage();
            const QPoint frame = origin + p - QPoint(20, 0);
            // The bounds are tested first, so that no pixel is read outside the grabbed image.
            return screen.rect().contains(frame) &&
                   gui_test::pixel_at(screen, frame.x(), frame.y()) == inverted(flat_colour);
        });
    };
    gui_test::move_pointer(view(), QPoint(900, 300));
    ASSERT_TRUE(screen_shows_frame_at(QPoint(900, 300)));
    gui_test::move_pointer(view(), QPoint(100, 700));
    ASSERT_TRUE(screen_shows_frame_at(QPoint(100, 700)));
    screen.save("/tmp/vellacor-after-moves.png");
    // Where "900.00, 300.00" was written, from x 880 to about 950.
    for (int y = 300 + 24; y <= 300 + 34; ++y)
        for (int x = 880; x < 960; ++x)
            ASSERT_EQ(gui_test::pixel_at(screen, origin.x() + x, origin.y() + y), flat_colour) << x << ", " << y;
}

TEST_F(ThreadedEditor, DoubleClickRunsTheCurrentToolAndTheNextDrawShowsIt)
{
    painted("before-run");
    enter("use \"cf-builder\"");
    enter("set \"num-iterations\" = 40");
    // The terrain is double-clicked while cf-builder is in use; no apply command is typed, so the
    // run can come only from the click.
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 200));
    ASSERT_TRUE(gui_test::eventually([&] {
        return prompt_back() && console().text().find("[1] done\n") != std::string::npos;
    })) << console().text();
    EXPECT_NE(console().text().find("[1]-(0) started\n"), std::string::npos) << console().text();
    EXPECT_TRUE(shows("[1] done\ncommand: ")) << console().text();
    // The run counts as pending until just after its done line.
    ASSERT_TRUE(gui_test::eventually([] { return v_gui::num_waiting_jobs == 0; }));

    // Moves the magnifier to a known place. Its frame and readouts can touch only a few of the
    // probes below, far fewer than the hundred demanded.
    gui_test::move_pointer(view(), QPoint(700, 700));
    const QImage image = painted("after-run");
    int changed = 0;
    // Every 16th pixel both ways makes 64 x 64 = 4096 probes, each adding one if it has left the
    // flat colour.
    for (int y = 0; y < 1024; y += 16)
        for (int x = 0; x < 1024; x += 16)
            changed += gui_test::pixel_at(image, x, y) != flat_colour;
    EXPECT_GT(changed, 100) << "the faults show after the run";
}

TEST_F(ThreadedEditor, ViewKeepsFollowingThePointerWhileARunIsPendingAndDoesNotReshade)
{
    blocking_object blocker;
    // The registry is given the address of a local, so the erase at the end has to happen before
    // the blocker goes out of scope.
    terrainscript::objectmgr()->objects["blocker"] = &blocker;
    painted("flat-before-blocker");
    enter("use \"blocker\"");
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // From here the run is known to be inside apply, with the terrain marked dirty and its heights
    // still unchanged.
    blocker.wait_for_first_apply();
    ASSERT_TRUE(gui_test::eventually([&] { return shows("[1]-(0) started\n"); })) << console().text();
    EXPECT_FALSE(console().commandMode());

    QTest::keyClicks(&console(), "kept");
    EXPECT_TRUE(shows("[1]-(0) started\n")) << "keys wait below the output while a run holds the console";
    gui_test::move_pointer(view(), QPoint(640, 480));
    EXPECT_EQ(view().mouse_x, 640.0f);
    EXPECT_EQ(gui_test::pixel_at(painted("during-run"), 300, 300), flat_colour);
    // apply() set the flag before blocking. Had the paint above shaded the terrain again, the flag
    // would have been cleared.
    EXPECT_TRUE(hfMgr()->dirty) << "no re-shading while a run is pending";

    blocker.release();
    ASSERT_TRUE(gui_test::eventually([&] { return console().commandMode(); })) << console().text();
    // The held keys come out after the new prompt, in the place where they would have been typed.
    EXPECT_TRUE(shows("[1]-(0) started\n[1] done\ncommand: kept")) << console().text();
    // Takes back the four letters of "kept", so that the release command below is entered on a
    // clean line.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&console(), Qt::Key_Backspace);
    // The view does not shade while a run counts as pending, so painting earlier could still show
    // the old colour.
    ASSERT_TRUE(gui_test::eventually([] { return v_gui::num_waiting_jobs == 0; }));
    // The changed sample, 900 at (300, 300), can show only now that the run is over and shading is
    // allowed again.
    EXPECT_NE(gui_test::pixel_at(painted("after-blocker"), 300, 300), flat_colour);
    enter("release");
    terrainscript::objectmgr()->objects.erase("blocker");
}

TEST_F(ThreadedEditor, TripleClickStartsTwoRunsThatPassTheGateInOrder)
{
    blocking_object blocker;
    terrainscript::objectmgr()->objects["blocker"] = &blocker;
    enter("use \"blocker\"");
    QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    // A third press 20 ms after the double click, which must start a run of its own while the
    // first is still blocked.
    QTest::mousePress(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100), 20);
    QTest::mouseRelease(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("[1]-(0) started\n[2]-(1) started\n"); })) << console().text();
    // One release is enough for both runs: the second apply finds the gate already open. The
    // transcript then has to show them done in the order they started.
    blocker.release();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(shows("[1]-(0) started\n[2]-(1) started\n[1] done\n[2] done\ncommand: ")) << console().text();
    enter("release");
    terrainscript::objectmgr()->objects.erase("blocker");
}

TEST_F(ThreadedEditor, ClickCompletesAPointRequestAndSetsBothProperties)
{
    enter("use \"ridge-erode\"");
    QTest::keyClicks(&console(), "getmousepoint \"start-x\", \"start-y\"");
    QTest::keyClick(&console(), Qt::Key_Return);
    // The console takes input again although no new prompt is shown, because the line it waits for
    // is a coordinate and not a command.
    ASSERT_TRUE(gui_test::eventually([&] { return console().commandMode(); })) << console().text();
    EXPECT_TRUE(shows("Enter (X,Y) coordinate: ")) << "no prompt while the request waits";
    EXPECT_TRUE(view().point_capture);

    QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(120, 45));
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    // A clicked point is written into the console as text with six decimals, as if it had been
    // typed, so (120, 45) reads 120.000000,45.000000.
    EXPECT_TRUE(shows("Enter (X,Y) coordinate: 120.000000,45.000000\ncommand: ")) << console().text();
    EXPECT_FALSE(view().point_capture);
    float x = 0, y = 0;
    // A result of 0 means the property was found and read, so the values compared below are not
    // just the initial zeros.
    EXPECT_EQ(terrainscript::objectmgr()->get_float_property("ridge-erode", "start-x", &x), 0);
    EXPECT_EQ(terrainscript::objectmgr()->get_float_property("ridge-erode", "start-y", &y), 0);
    EXPECT_EQ(x, 120.0f);
    EXPECT_EQ(y, 45.0f);
    enter("release");
}

TEST_F(ThreadedEditor, TypedCoordinatesCompleteAPointRequestToo)
{
    enter("use \"ridge-erode\"");
    // The two names are given without a comma here, where the click test has one; both spellings
    // must be accepted.
    QTest::keyClicks(&console(), "getmousepoint \"end-x\" \"end-y\"");
    QTest::keyClick(&console(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return shows("Enter (X,Y) coordinate: ") && console().commandMode(); }));
    QTest::keyClicks(&console(), "7.5,8");
    QTest::keyClick(&console(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    // Typed coordinates stay as they were typed, with no change to six decimals.
    EXPECT_TRUE(shows("Enter (X,Y) coordinate: 7.5,8\ncommand: ")) << console().text();
    float x = 0, y = 0;
    terrainscript::objectmgr()->get_float_property("ridge-erode", "end-x", &x);
    terrainscript::objectmgr()->get_float_property("ridge-erode", "end-y", &y);
    EXPECT_EQ(x, 7.5f);
    EXPECT_EQ(y, 8.0f);
    EXPECT_FALSE(view().point_capture);
    enter("release");
}

TEST_F(ThreadedEditor, SmoothShortcutSmoothsTheWholeTerrainAndRedraws)
{
    {
        // The lock is held only in this block. If it were kept past the key press, the smooth
        // command could not get the engine and the wait below would run out.
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        hfMgr()->sample(10, 10) = 1000.0f;
    }
    QTest::keyClick(&console(), Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(gui_test::eventually([&] { return height_at(10, 10) < 1000.0f; }));
    // The spike of 1000 must have spread: a neighbour rising above the flat level of 100 shows
    // smoothing, where a mere reset of the spike would not.
    EXPECT_GT(height_at(11, 10), 100.0f);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(console().text().ends_with("command: smooth\ncommand: ")) << "smoothing prints nothing but its line";
}

TEST_F(ThreadedEditor, ShortcutsAndMenuShowTheFilePanels)
{
    struct shortcut {
        QKeyCombination keys;
        // A pointer to member lets one loop name the panel each shortcut should open; it is
        // resolved against the window below.
        QFileDialog *v_gui::beWindow::*panel;
    };
    for (const shortcut &s : {shortcut{Qt::CTRL | Qt::ALT | Qt::Key_S, &v_gui::beWindow::save_panel},
                              shortcut{Qt::CTRL | Qt::Key_S, &v_gui::beWindow::save_panel},
                              shortcut{Qt::CTRL | Qt::ALT | Qt::Key_O, &v_gui::beWindow::open_panel},
                              shortcut{Qt::CTRL | Qt::Key_O, &v_gui::beWindow::open_panel}}) {
        QFileDialog *panel = window.*s.panel;
        QTest::keyClick(&console(), s.keys.key(), s.keys.keyboardModifiers());
        EXPECT_TRUE(gui_test::eventually([&] { return panel->isVisible(); }))
            << QKeySequence(s.keys).toString().toStdString();
        // Closes the panel and makes the editor the active window again, as the next shortcut is
        // sent to its console and must find it active.
        panel->reject();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
}

TEST_F(ThreadedEditor, RefreshCommandReshadesChangedHeights)
{
    painted("before-refresh");
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        // Raises the 20 samples from x 290 to 309 in row 300, which includes the pixel probed at
        // the end.
        for (float x = 290; x < 310; ++x)
            hfMgr()->sample(x, 300) = 140.0f;
        // Writing samples does not mark the terrain by itself, so the flag is set by hand for the
        // refresh to have something to do.
        hfMgr()->dirty = true;
    }
    enter("refreshbmpview");
    // The flag falling back to false is the sign that the heights have been shaded.
    ASSERT_TRUE(gui_test::eventually([] { return !hfMgr()->dirty; }));
    EXPECT_NE(gui_test::pixel_at(painted("after-refresh"), 300, 300), flat_colour);
}

TEST_F(ThreadedEditor, RightClickCentresThePaletteOnThePointer)
{
    QWidget palette;
    palette.resize(251, 201);
    v_gui::inittoolbox(&palette);
    QTest::mouseClick(&view(), Qt::RightButton, Qt::NoModifier, QPoint(300, 200));
    EXPECT_TRUE(palette.isVisible());
    const QPoint pointer = view().mapToGlobal(QPoint(300, 200));
    // The palette's top left corner is half its size away from the pointer: 251 / 2 and 201 / 2 in
    // whole numbers give 125 and 100.
    EXPECT_EQ(palette.frameGeometry().topLeft(), pointer - QPoint(125, 100));
    EXPECT_EQ(v_gui::num_waiting_jobs.load(), 0) << "a right click starts no run";
    // The palette is a local widget, so its address is replaced before it goes out of scope.
    v_gui::inittoolbox(nullptr);
}

TEST_F(ThreadedEditor, PointArrivingInDisplayModeIsTypedButNotEntered)
{
    console().makeDisplayMode();
    platform::message m(v_gui::mouse_click_what);
    m.add_point("mouse_click", {12.0f, 30.0f});
    window.MessageReceived(m);
    // The text is in the console, but the empty list of recalled lines below shows that it was not
    // taken as an entered line.
    EXPECT_TRUE(shows("\n\n12.000000,30.000000")) << console().text();
    EXPECT_TRUE(console().recalledLines().empty());
}

TEST_F(ThreadedEditor, ResizingWidensTheConsoleAndKeepsItsHeight)
{
    const int height = console().height();
    const int width = console().width();
    window.resize(900, 700);
    ASSERT_TRUE(gui_test::eventually([&] { return console().width() > width; }));
    EXPECT_EQ(console().height(), height);
    EXPECT_GT(view().parentWidget()->height(), 500);
}

// Adds a scratch directory and sends the window the messages for saving and opening directly, with
// no file panel involved. The directory exists before a test body begins and is removed with all
// its contents afterwards.
class ThreadedEditorFiles : public editor_test
{
  protected:
    ~ThreadedEditorFiles() override { std::filesystem::remove_all(dir); }

    // Directory and name travel as separate strings, while open() sends one whole path. Neither
    // waits for the result, so callers poll for the prompt before looking at the file or the
    // heights.
    void save(const std::string &name)
    {
        platform::message m(v_gui::save_what);
        m.add_string("directory", dir.string());
        m.add_string("name", name);
        window.MessageReceived(m);
    }
    void open(const std::filesystem::path &file)
    {
        platform::message m(v_gui::open_what);
        m.add_string("refs", file.string());
        window.MessageReceived(m);
    }

    const std::filesystem::path dir = [] {
        // The process id keeps test processes that run at the same time out of each other's files.
        auto d = std::filesystem::temp_directory_path() / ("vellacor-editor-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
};

TEST_F(ThreadedEditorFiles, SaveThenOpenRestoresTheTerrain)
{
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        hfMgr()->sample(5, 7) = 321.5f;
    }
    save("terrain.hf");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    EXPECT_TRUE(shows("saving heightmap to: terrain.hf\ncommand: ")) << console().text();
    // Four bytes for each of the 1024 x 1024 samples and eight more make 4,194,312 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir / "terrain.hf"), 8u + 4u * 1024u * 1024u);

    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        // Overwrites the saved height, so that 321.5 can come back only from the file, and clears
        // the flag, so that opening has to cause any later shading.
        hfMgr()->sample(5, 7) = 0.0f;
        hfMgr()->dirty = false;
    }
    open(dir / "terrain.hf");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    EXPECT_TRUE(shows("opening heightmap file.\ncommand: ")) << console().text();
    EXPECT_EQ(height_at(5, 7), 321.5f);
    EXPECT_TRUE(gui_test::eventually([] {
        // Polls under the lock, because the engine's thread may be using the same terrain.
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return !hfMgr()->dirty;
    })) << "the view shows the opened terrain by itself";
}

TEST_F(ThreadedEditorFiles, SavingAgainReplacesTheFile)
{
    std::ofstream(dir / "terrain.hf") << "old";
    save("terrain.hf");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    // The full size and no more shows that the three old bytes were replaced; appending would have
    // given three bytes extra.
    EXPECT_EQ(std::filesystem::file_size(dir / "terrain.hf"), 8u + 4u * 1024u * 1024u);
}

TEST_F(ThreadedEditorFiles, RefusedFilesAreReportedAndLeaveTheTerrain)
{
    // Four bytes are too few for any terrain, so opening must fail before a height is touched. The
    // 42 set below is there to prove it.
    std::ofstream(dir / "short.hf") << "tiny";
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        hfMgr()->sample(5, 7) = 42.0f;
    }
    open(dir / "short.hf");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    EXPECT_NE(
        console().text().find("opening heightmap file.\nbeWindow::open: cannot open " + (dir / "short.hf").string()),
        std::string::npos)
        << console().text();
    EXPECT_TRUE(shows("\ncommand: "));
    EXPECT_EQ(height_at(5, 7), 42.0f);

    platform::message m(v_gui::save_what);
    // This directory is never created, so the file cannot be written and the message has to name
    // the full path.
    m.add_string("directory", (dir / "missing").string());
    m.add_string("name", "x.hf");
    window.MessageReceived(m);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    EXPECT_NE(console().text().find("saving heightmap to: x.hf\nbeWindow::save: cannot write " +
                                    (dir / "missing" / "x.hf").string()),
              std::string::npos)
        << console().text();
}

TEST_F(ThreadedEditor, TheThreadsPreferenceSetsTheCountAndIsKept)
{
    const unsigned before = platform::worker_threads();
    window.threads_panel->setIntValue(3);
    window.threads_panel->open();
    window.threads_panel->accept();
    EXPECT_EQ(platform::worker_threads(), 3u);
    EXPECT_EQ(QSettings("vellacor", "vellacor").value(v_gui::worker_threads_key).toInt(), 3);
    {
        // A new editor starts with the kept count.
        platform::set_worker_threads(0);
        v_gui::beWindow again{{60, 60, 600, 400}, "vellacor"};
        EXPECT_EQ(platform::worker_threads(), 3u);
    }
    // The setting and the count both outlive this test, so both are put back for the tests that
    // follow.
    QSettings("vellacor", "vellacor").remove(v_gui::worker_threads_key);
    platform::set_worker_threads(before);
}

} // namespace

namespace
{

TEST_F(ThreadedEditor, ClicksOnTheTerrainLeaveTheKeyboardWithTheConsole)
{
    enter("use \"ridge-erode\"");
    for (int clicks : {1, 2}) {
        if (clicks == 1)
            QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        else
            QTest::mouseDClick(&view(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
        EXPECT_EQ(QApplication::focusWidget(), &console()) << clicks << " clicks";
        // The double click starts a run, so the prompt has to return before the typed letter can
        // be expected after it.
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
        // The key goes to whichever widget has the focus, not to the console by name, so the
        // letter shows up only if the focus really stayed there.
        QTest::keyClicks(QApplication::focusWidget(), "x");
        EXPECT_TRUE(shows("command: x")) << console().text();
        QTest::keyClick(&console(), Qt::Key_Backspace);
    }
}

} // namespace

// A script holds the engine from its first line to its last: the view shows
// each run of it as the run ends, from the copy the run publishes.
TEST_F(ThreadedEditor, EachRunOfAScriptShowsAsItEndsWhileTheScriptGoesOn)
{
    blocking_object blocker;
    terrainscript::objectmgr()->objects["blocker"] = &blocker;
    const scratch_dir dir("vellacor-script-view-");
    const std::filesystem::path script = dir.at("peak-then-wait.ts");
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // on disk before it is run.
    std::ofstream(script) << "use \"cf-peak-builder\"\nset \"num-iterations\" = 3000\nset \"peak-size\" = 300.0\n"
                             "apply\nrelease\nuse \"blocker\"\napply\nrelease\n";
    const terrainutil::heightfield flat = view().shownHeights();
    QTest::keyClicks(&console(), QString::fromStdString("run \"" + script.string() + "\""));
    QTest::keyClick(&console(), Qt::Key_Return);
    // The blocker is applied after the peak builder in the script, so once this returns the peak's
    // run is over while the script still holds the engine.
    blocker.wait_for_first_apply();
    // What the peak left, the blocker having written nothing yet.
    const terrainutil::heightfield peak = *hfMgr();
    auto same = [](const terrainutil::heightfield &a, const terrainutil::heightfield &b) {
        // Sizes are compared first; std::equal is given no end for b and would read past it if b
        // were smaller.
        return a.width() == b.width() && a.height() == b.height() &&
               std::equal(a.data(), a.data() + std::size_t(a.width()) * a.height(), b.data());
    };
    ASSERT_FALSE(same(peak, flat));
    EXPECT_TRUE(gui_test::eventually([&] { return same(view().picturedHeights(), peak); }, 60000))
        << "the peak shows before the script ends";
    v_gui::lambertShader shader;
    shader.create_colormaps();
    const platform::image_buffer &shown = *view().workingSet().bitmap;
    platform::image_buffer expected(shown.bounds());
    // Shades a copy of the peak independently of the view, so that the whole bitmap can be
    // compared byte for byte and a partly updated picture would fail.
    terrainutil::heightfield shaded = peak;
    shader.Shade(&expected, &shaded, expected.bounds());
    EXPECT_TRUE(
        std::equal(expected.bits(), expected.bits() + expected.bytes_per_row() * expected.height(), shown.bits()))
        << "the picture is the peak's, whole";
    blocker.release();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    terrainscript::objectmgr()->objects.erase("blocker");
}

TEST_F(ThreadedEditor, TheMagnifierShowsTheMaskOverlaysTint)
{
    // Paints a disc of radius 60 around (512, 512) and makes the painted mask the current one.
    for (const char *line : {"use \"brush\"", "set \"radius\" = 60.0", "set \"hardness\" = 1.0", "mask-paint 512,512",
                             "release", "use \"mask\"", "set \"source\" = \"painted\"", "release"})
        enter(line);
    window.mask_overlay_action->setChecked(true);
    ASSERT_TRUE(gui_test::eventually([&] { return gui_test::pixel_at(painted("mask"), 100, 100) != flat_colour; }));
    const bgr tinted = gui_test::pixel_at(painted("mask"), 100, 100);
    struct place {
        QPoint pointer;
        bgr seen;
    };
    // The tint lies outside the painted disc: (200, 200) is tinted, while (512, 512) keeps the
    // flat colour. The magnifier has to agree with the picture in both places.
    for (const place &p : {place{{200, 200}, tinted}, place{{512, 512}, flat_colour}}) {
        gui_test::move_pointer(view(), p.pointer);
        const QImage image = painted("view-magnified-mask");
        EXPECT_EQ(gui_test::pixel_at(image, p.pointer.x() + 10, p.pointer.y() + 10), p.seen)
            << "inside the magnifier at " << p.pointer.x();
    }
    window.mask_overlay_action->setChecked(false);
    for (const char *line : {"use \"mask\"", "set \"source\" = \"none\"", "release"})
        enter(line);
}
