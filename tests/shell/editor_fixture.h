#pragma once

#include <mutex>
#include <string>

#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include "script/engine.h"
#include "script/object_manager.h"
#include "shell/be_window.h"
#include "support/gui_test_support.h"
#include "terrain/heightfield.h"

// The editor window as main builds it, shown.
class editor_test : public ::testing::Test
{
  protected:
    editor_test()
    {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window)) << "shortcuts need the active window";
    }

    v_gui::cmndLine &console() { return *window.console; }
    v_gui::beView &view() { return *window.view; }

    bool prompt_back() { return console().commandMode() && console().text().ends_with(v_gui::cmndLine::prompt); }
    bool shows(const std::string &tail) { return console().text().ends_with(tail); }

    // Types a line into the console, as the user does, and waits for the prompt
    // (a run and the re-shading after it take seconds in sanitizer builds
    // on a loaded machine).
    void enter(const std::string &line)
    {
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, 60000)) << console().text();
        QTest::keyClicks(&console(), QString::fromStdString(line));
        QTest::keyClick(&console(), Qt::Key_Return);
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }, 60000)) << console().text();
    }

    // A height read while no line can run.
    float height_at(float x, float y)
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return hfMgr()->heightat(x, y);
    }

    QScrollArea &scroller() { return *window.findChild<QScrollArea *>("scroller-bmped"); }

    // Picks ridge-erode's start point as the user does: getmousepoint typed
    // in, then a click at `at` of the view.
    void pick_start_point(QPoint at)
    {
        QTest::keyClicks(&console(), "getmousepoint \"start-x\", \"start-y\"");
        QTest::keyClick(&console(), Qt::Key_Return);
        // The click is typed in once the line has finished and the console takes its Enter.
        ASSERT_TRUE(gui_test::eventually([&] { return console().commandMode() && shows("Enter (X,Y) coordinate: "); }))
            << console().text();
        QTest::mouseClick(&view(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    }

    // A float property of ridge-erode, read while no line can run.
    float property(const char *name)
    {
        float value = -1.0f;
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        EXPECT_EQ(terrainscript::objectmgr()->get_float_property("ridge-erode", name, &value), 0) << name;
        return value;
    }

    // The view as it would be painted now.
    QImage painted(const std::string &name) { return gui_test::screenshot(view(), name); }

    v_gui::beWindow window{{50, 50, 600, 400}, "vellacor"};
};
