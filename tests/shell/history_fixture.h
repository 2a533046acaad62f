#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QCoreApplication>
#include <QSettings>

#include "editor_fixture.h"
#include "shell/status_window.h"
#include "support/tool_fixture.h"

// The editor with a status window, and a copy of the terrain taken while no
// line can run.
class editor_history_test : public editor_test
{
  protected:
    editor_history_test()
    {
        initStatusWindow(&status);
        status.setCancelHandler([this] { window.cancelRun(); });
        status.show();
        // The offscreen platform activates every window shown; shortcuts need the editor's.
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~editor_history_test() override
    {
        initStatusWindow(nullptr);
        QSettings("vellacor", "vellacor").remove(v_gui::history_memory_key);
        std::filesystem::remove_all(dir);
    }

    terrainutil::heightfield terrain()
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return *hfMgr();
    }

    // Waits until everything posted to the script thread so far has run
    // (slow sanitizer builds take seconds for a sweep). Menu commands reach
    // the script thread through the window's own queue: that is emptied first,
    // or a later undo could overtake the line it should undo.
    void wait_for_script_thread()
    {
        QCoreApplication::sendPostedEvents();
        std::atomic<bool> reached{false};
        window.scripts().post_task([&] { reached = true; });
        ASSERT_TRUE(gui_test::eventually([&] { return reached.load(); }, 60000));
    }

    // Undo and Redo are disabled while a run is in progress, and the GUI hears
    // that a run ended a moment after the script thread has finished it.
    static void when_enabled(QAction *action)
    {
        ASSERT_TRUE(gui_test::eventually([action] { return action->isEnabled(); }, 60000))
            << action->text().toStdString();
    }
    void undo()
    {
        when_enabled(window.undo_action);
        QTest::keyClick(&console(), Qt::Key_Z, Qt::ControlModifier);
    }
    void redo()
    {
        when_enabled(window.redo_action);
        QTest::keyClick(&console(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    void trigger_undo()
    {
        when_enabled(window.undo_action);
        window.undo_action->trigger();
    }

    std::string undo_text() { return window.undo_action->text().toStdString(); }
    std::string redo_text() { return window.redo_action->text().toStdString(); }

    void post(std::uint32_t what, const std::filesystem::path &path)
    {
        platform::message m(what);
        m.add_string(what == v_gui::open_what ? "refs" : "path", path.string());
        window.MessageReceived(m);
    }

    // A bumpy terrain made by a run, so that the next run has something to change.
    void roughen()
    {
        enter("use \"cf-builder\"");
        enter("set \"num-iterations\" = 40");
        enter("apply");
    }

    // A rain run long enough that only a cancel ends it in a test's time.
    void start_endless_rain()
    {
        enter("use \"rain-erode\"");
        enter("set \"num-iterations\" = 2000000000");
        QTest::keyClicks(&console(), "apply");
        QTest::keyClick(&console(), Qt::Key_Return);
        ASSERT_TRUE(gui_test::eventually([&] { return status.cancel_button->isVisible(); }));
        ASSERT_TRUE(gui_test::eventually([&] { return window.cancel_action->isEnabled(); }));
    }

    statusWin status{{400, 50, 600, 75}, "status-window"};
    const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("vellacor-undo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
};
