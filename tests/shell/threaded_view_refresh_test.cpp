#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "history_fixture.h"
#include "terrain/io/heightmap_file.h"

namespace
{

// Nothing here moves the pointer or asks the view to draw: whatever ends a
// change must bring the picture up to date by itself.
class ThreadedViewRefresh : public editor_history_test
{
  protected:
    // The view's picture is the shading of the heights as they are now.
    bool shows_current_terrain()
    {
        v_gui::working_set &set = view().workingSet();
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        if (hfMgr()->dirty)
            return false;
        platform::image_buffer expected(set.bitmap->bounds());
        set.shader.Shade(&expected, hfMgr(), set.bitmap->bounds());
        return std::equal(expected.bits(), expected.bits() + expected.bytes_per_row() * expected.height(),
                          set.bitmap->bits());
    }
    void expect_picture_follows(const std::string &change)
    {
        EXPECT_TRUE(gui_test::eventually([&] { return shows_current_terrain(); }, 60000)) << change;
    }
};

TEST_F(ThreadedViewRefresh, EveryKindOfChangeIsShownOnceItEnds)
{
    const std::string file = (dir / "hills.hf").string();
    struct change {
        std::string name;
        std::function<void()> make;
    };
    const change changes[] = {
        {"a line typed into the console", [&] { roughen(); }},
        {"save, then a run",
         [&] {
             std::string error;
             {
                 std::lock_guard idle(terrainscript::scriptengine()->lock);
                 ASSERT_TRUE(terrainutil::save_heightmap(*hfMgr(), file, error)) << error;
             }
             post(v_gui::export_what, dir / "hills.r32");
             enter("apply");
         }},
        {"open", [&] { post(v_gui::open_what, file); }},
        {"smooth", [&] { QTest::keyClick(&console(), Qt::Key_S, Qt::AltModifier); }},
        {"undo", [&] { undo(); }},
        {"redo", [&] { redo(); }},
        {"import", [&] { post(v_gui::import_what, dir / "hills.r32"); }},
    };
    for (const change &c : changes) {
        c.make();
        wait_for_script_thread();
        expect_picture_follows(c.name);
    }
    EXPECT_TRUE(gui_test::eventually([&] { return status.status_view->title == "Done."; }))
        << "the status window has the shading's last word: " << status.status_view->title;
}

TEST_F(ThreadedViewRefresh, CancelledRunShowsTheTerrainPutBackAndSaysItWasCancelled)
{
    roughen();
    expect_picture_follows("the first run");
    start_endless_rain();
    QTest::keyClick(&console(), Qt::Key_Escape);
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    expect_picture_follows("cancel");
    EXPECT_TRUE(gui_test::eventually([&] { return status.status_view->title == "rain-erode cancelled"; }))
        << status.status_view->title;
}

// The last real undo's repaint may find the engine busy with the next,
// empty one; the end of that one must bring the picture back.
TEST_F(ThreadedViewRefresh, UndoWhoseRepaintFindsTheEngineBusyIsShownWhenItIsFree)
{
    roughen();
    expect_picture_follows("the run");
    std::mutex mutex;
    std::condition_variable changed;
    bool busy = false;
    bool released = false;
    undo();
    window.scripts().post_task([&] {
        std::unique_lock guard(mutex);
        busy = true;
        changed.notify_all();
        changed.wait(guard, [&] { return released; });
    });
    {
        std::unique_lock guard(mutex);
        changed.wait(guard, [&] { return busy; });
    }
    // The undo's own repaint now meets the busy engine.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    {
        std::lock_guard guard(mutex);
        released = true;
    }
    changed.notify_all();
    expect_picture_follows("undo");
}

} // namespace
