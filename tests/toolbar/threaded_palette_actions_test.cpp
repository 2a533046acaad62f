/*
 * Drives the palette with simulated mouse and key events while a script thread carries out the
 * lines it sends. Acting on a row whose tool is not the current object must first send that tool's
 * use line, or the line after it would go to the wrong object. Results come back later, so the
 * tests poll the console text and call settle before they read engine state. Many checks match
 * several console lines as one string, which pins their order too.
 */
#include <string>

#include "palette_fixture.h"

namespace
{

using ThreadedPaletteActions = palette_test;

// Takes the engine's lock because the script thread changes the object. A use line still waiting
// is not seen, so callers settle first.
std::string current_object()
{
    std::lock_guard idle(terrainscript::scriptengine()->lock);
    return terrainscript::scriptengine()->current_object();
}

TEST_F(ThreadedPaletteActions, APointRowUnfoldedWithoutItsHeaderSetsItsOwnTool)
{
    call_up();
    select("rain erode (global)");
    // Unfolded by its latch: the header is not selected.
    tool("collagen/faulting (peak)")->setExpanded(true);
    v_toolbar::toolbarItem *start = row("collagen/faulting (peak)", "start-x");
    double_click(start);
    ASSERT_TRUE(gui_test::eventually([&] {
        // The use line has to come before the request, so that start-x and start-y are those of
        // the peak tool and not looked up on rain-erode.
        return shows("command: use \"cf-peak-builder\"\nObject \"rain-erode\" was released.\nSelected "
                     "\"cf-peak-builder\"\ncommand: getmousepoint \"start-x\", \"start-y\"\nEnter (X,Y) coordinate: ");
    })) << console().text();
    // Both must hold before the click: the view has to be capturing points, and the console has to
    // accept the line that the click enters.
    ASSERT_TRUE(gui_test::eventually([&] { return window.view->point_capture.load() && console().commandMode(); }));

    QTest::mouseClick(window.view, Qt::LeftButton, {}, QPoint(120, 45));
    ASSERT_TRUE(gui_test::eventually([&] {
        return float_property("cf-peak-builder", "start-x") == 120.0f &&
               float_property("cf-peak-builder", "start-y") == 45.0f;
    })) << console().text();
    EXPECT_EQ(shown_value(start), "120.00, 45.00");
}

TEST_F(ThreadedPaletteActions, ANumericRowOfAnotherToolSelectsItsToolBeforeTheEditorWrites)
{
    call_up();
    select("rain erode (global)");
    tool("collagen/faulting (global)")->setExpanded(true);
    double_click(row("collagen/faulting (global)", "ridge-width"));
    ASSERT_TRUE(gui_test::eventually([&] { return editor().isVisible(); }));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: use \"cf-builder\"\n"); })) << console().text();
    // The echo of the use line does not prove that the engine has run it, so this waits for the
    // script thread.
    settle();
    EXPECT_EQ(current_object(), "cf-builder");

    editor().text_field->setText("6.5");
    // Return sends a set line, which names the property but no object. It therefore writes to
    // whichever tool is current, here cf-builder.
    QTest::keyClick(editor().text_field, Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: set \"ridge-width\" = 6.5\n"); }))
        << console().text();
    EXPECT_EQ(float_property("cf-builder", "ridge-width"), 6.5f);
}

TEST_F(ThreadedPaletteActions, APaletteLineEndsAWaitingPointRequestFirst)
{
    // Kept to show later that the palette's line was not taken as the answer to the request.
    const float start_x = float_property("cf-peak-builder", "start-x");
    const float start_y = float_property("cf-peak-builder", "start-y");
    console().runLine("use \"cf-peak-builder\"\n");
    console().runLine("getmousepoint \"start-x\", \"start-y\"\n");
    ASSERT_TRUE(gui_test::eventually([&] { return shows("Enter (X,Y) coordinate: ") && console().commandMode(); }));

    // Shown from the menu: a right click on the terrain would be the point.
    window.tool_palette_action->trigger();
    // The request must end before the use line runs. It reports that no point was taken, then the
    // tool changes.
    select("collagen/faulting (global)");
    settle();
    EXPECT_EQ(current_object(), "cf-builder");
    EXPECT_FALSE(engine().capture_input);
    EXPECT_FALSE(window.view->point_capture.load());
    EXPECT_EQ(float_property("cf-peak-builder", "start-x"), start_x) << "the use line was no point";
    EXPECT_EQ(float_property("cf-peak-builder", "start-y"), start_y);
    EXPECT_TRUE(shows("Enter (X,Y) coordinate: \n! getmousepoint: no point taken; \"start-x\" and \"start-y\" keep "
                      "their values\ncommand: use \"cf-builder\"\n"))
        << console().text();

    // A point row while another request waits: the old one ends, the new one waits.
    console().runLine("getmousepoint \"start-x\", \"start-y\"\n");
    ASSERT_TRUE(gui_test::eventually([&] { return engine().capture_input.load(); }));
    // Only unfolded, so the double click has to change the tool as well as replace the request.
    tool("ridge erode")->setExpanded(true);
    double_click(row("ridge erode", "end-x"));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: getmousepoint \"end-x\", \"end-y\"\n"); }))
        << console().text();
    settle();
    EXPECT_EQ(current_object(), "ridge-erode");
    // Still set, now for the ridge tool's end point: the old request ended without closing the new
    // one.
    EXPECT_TRUE(engine().capture_input);
}

TEST_F(ThreadedPaletteActions, TheApplyButtonAppliesTheToolOfTheSelectedRow)
{
    call_up();
    EXPECT_TRUE(palette.apply_button->isVisible());
    EXPECT_FALSE(palette.apply_button->isEnabled()) << "nothing selected";
    // One iteration keeps the apply short. It is set on the script thread, where the tool runs.
    window.scripts().post_task([] { terrainscript::objectmgr()->set_int_property("cf-builder", "num-iterations", 1); });
    select("collagen/faulting (peak)");
    tool("collagen/faulting (global)")->setExpanded(true);
    // Selecting a property row sends nothing, so cf-peak-builder is still the current object when
    // the button is pressed. The button must go by the selected row and switch to cf-builder
    // before it applies.
    click(row("collagen/faulting (global)", "ridge-height"));
    ASSERT_TRUE(palette.apply_button->isEnabled());
    QTest::mouseClick(palette.apply_button, Qt::LeftButton);
    ASSERT_TRUE(gui_test::eventually([&] {
        return shows("command: use \"cf-builder\"\nObject \"cf-peak-builder\" was released.\nSelected "
                     "\"cf-builder\"\ncommand: apply\n");
    })) << console().text();
    settle();
    EXPECT_TRUE(terrain_changed());
}

TEST_F(ThreadedPaletteActions, AfterAPaletteActionTheKeysGoToTheConsole)
{
    call_up();
    palette.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&palette));
    // Puts the focus in the palette first, so finding it in the console afterwards proves that the
    // action moved it.
    list().setFocus();
    select("ridge erode");
    ASSERT_TRUE(gui_test::eventually([&] { return console().hasFocus() && window.isActiveWindow(); }));
    QTest::keyClick(&console(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::eventually([&] { return window.open_panel->isVisible(); })) << "Ctrl+O reached the editor";
    // Closes the panel so that it does not keep the palette from becoming active below.
    window.open_panel->reject();

    // After an apply too.
    palette.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&palette));
    list().setFocus();
    QTest::keyClick(list().viewport(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return console().hasFocus() && window.isActiveWindow(); }));
}

TEST_F(ThreadedPaletteActions, ViewToolPaletteAndCtrlTShowAndHideIt)
{
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(palette.isVisible());
    // The same action shows and hides the palette, and Ctrl+T pressed in the console does what the
    // action does.
    window.tool_palette_action->trigger();
    EXPECT_TRUE(palette.isVisible());
    EXPECT_FALSE(palette.frameGeometry().intersects(window.console->geometry().translated(window.pos())))
        << "shown where it covers no console";
    window.tool_palette_action->trigger();
    EXPECT_FALSE(palette.isVisible());

    QTest::keyClick(&console(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::eventually([&] { return palette.isVisible(); }));
    QTest::keyClick(&console(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::eventually([&] { return !palette.isVisible(); }));
}

} // namespace
