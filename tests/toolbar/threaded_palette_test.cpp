#include <string>
#include <vector>

#include "palette_fixture.h"
#include "terrain/heightfield.h"

namespace
{

using ThreadedPalette = palette_test;

std::vector<std::string> labels_of(v_gui::toolbarView &list)
{
    std::vector<std::string> labels;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        labels.push_back(static_cast<v_gui::cmndButton *>(list.topLevelItem(i))->label);
    return labels;
}

// Whether any height has left the flat start.
bool terrain_changed()
{
    std::lock_guard idle(terrainscript::scriptengine()->lock);
    const terrainutil::heightfield &hf = *hfMgr();
    for (std::uint32_t y = 0; y < hf.height(); ++y)
        for (std::uint32_t x = 0; x < hf.width(); ++x)
            if (hf.heightat(float(x), float(y)) != 100.0f)
                return true;
    return false;
}

TEST_F(ThreadedPalette, StartsHiddenWithTheSevenToolsFoldedAndNothingSelected)
{
    EXPECT_FALSE(palette.isVisible());
    EXPECT_EQ(v_gui::toolbox(), &palette);
    EXPECT_EQ(palette.windowTitle(), "tools");
    EXPECT_EQ(palette.size(), QSize(251, 201));
    EXPECT_TRUE(palette.windowFlags() & Qt::Tool);
    EXPECT_EQ(labels_of(list()), (std::vector<std::string>{"collagen/faulting (peak)", "collagen/faulting (global)",
                                                           "ridge erode", "ridge deposit", "rain erode (global)",
                                                           "fractal landscape generation", "fractal ridge deposit"}));
    const std::vector<int> rows{5, 3, 6, 6, 3, 4, 8};
    for (int i = 0; i < list().topLevelItemCount(); ++i) {
        EXPECT_FALSE(list().topLevelItem(i)->isExpanded()) << i;
        EXPECT_EQ(list().topLevelItem(i)->childCount(), rows[std::size_t(i)]) << i;
    }
    EXPECT_TRUE(list().selectedItems().isEmpty());
    EXPECT_FALSE(editor().isVisible());
}

TEST_F(ThreadedPalette, RightClickOnTheTerrainCentresItOnThePointer)
{
    call_up();
    const QPoint pointer = window.view->mapToGlobal(QPoint(300, 200));
    EXPECT_LE(std::abs(palette.frameGeometry().center().x() - pointer.x()), 1);
    EXPECT_LE(std::abs(palette.frameGeometry().center().y() - pointer.y()), 1);
    gui_test::screenshot(palette, "palette-called-up");
}

TEST_F(ThreadedPalette, SelectingAToolExecutesItsUseLineAndFoldsTheOthers)
{
    call_up();
    select("collagen/faulting (peak)");
    EXPECT_TRUE(tool("collagen/faulting (peak)")->isExpanded());

    click(tool("ridge erode"));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("Selected \"ridge-erode\"\n"); })) << console().text();
    EXPECT_TRUE(shows("command: use \"ridge-erode\"\n")) << console().text();
    EXPECT_TRUE(tool("ridge erode")->isExpanded());
    EXPECT_FALSE(tool("collagen/faulting (peak)")->isExpanded());
    for (int i = 0; i < tool("ridge erode")->childCount(); ++i)
        EXPECT_FALSE(list().visualItemRect(tool("ridge erode")->child(i)).isEmpty()) << i;
    settle();
    {
        std::lock_guard idle(engine().lock);
        EXPECT_EQ(engine().current_object(), "ridge-erode");
    }
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    gui_test::screenshot(palette, "palette-ridge-erode");
    gui_test::screenshot(window, "editor-after-use");
}

TEST_F(ThreadedPalette, SelectingAPropertyRowRunsNothing)
{
    call_up();
    select("ridge erode");
    settle();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    const std::string before = console().text();

    click(row("ridge erode", "erosion-width"));
    settle();
    EXPECT_TRUE(row("ridge erode", "erosion-width")->isSelected());
    EXPECT_TRUE(tool("ridge erode")->isExpanded());
    EXPECT_EQ(console().text(), before);
}

TEST_F(ThreadedPalette, DoubleClickingAToolSelectsItAndAppliesIt)
{
    window.scripts().post_task([] { terrainscript::objectmgr()->set_int_property("cf-builder", "num-iterations", 1); });
    call_up();
    double_click(tool("collagen/faulting (global)"));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: apply\n"); })) << console().text();
    EXPECT_LT(console().text().find("Selected \"cf-builder\"\n"), console().text().find("command: apply\n"));
    settle();
    EXPECT_TRUE(terrain_changed());
}

TEST_F(ThreadedPalette, EnterOnTheSelectedToolAppliesIt)
{
    window.scripts().post_task([] { terrainscript::objectmgr()->set_int_property("cf-builder", "num-iterations", 1); });
    call_up();
    select("collagen/faulting (global)");
    QTest::keyClick(list().viewport(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: apply\n"); })) << console().text();
}

TEST_F(ThreadedPalette, RightClickInTheListHidesItAndKeepsTheSelection)
{
    call_up();
    open_editor("ridge deposit", "deposit-width");
    QTest::mouseClick(list().viewport(), Qt::RightButton, {}, centre_of(tool("ridge erode")));
    EXPECT_FALSE(palette.isVisible());
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(row("ridge deposit", "deposit-width")->isSelected());

    // Calling it up again does not bring the editor back.
    call_up();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_TRUE(row("ridge deposit", "deposit-width")->isSelected());
}

TEST_F(ThreadedPalette, PointRowHidesThePaletteAndAClickOnTheTerrainSetsBothProperties)
{
    call_up();
    select("ridge erode");
    v_toolbar::toolbarItem *start = row("ridge erode", "start-x");
    EXPECT_EQ(start->nameText(), "start-x, start-y");
    double_click(start);
    EXPECT_FALSE(palette.isVisible());
    EXPECT_FALSE(editor().isVisible());
    ASSERT_TRUE(gui_test::eventually([&] {
        return shows("command: getmousepoint \"start-x\", \"start-y\"\nEnter (X,Y) coordinate: ");
    })) << console().text();
    ASSERT_TRUE(gui_test::eventually([&] { return window.view->point_capture.load(); }));
    // The click types the point and presses Enter, which the console takes only once it is
    // back in command mode after the getmousepoint line.
    ASSERT_TRUE(gui_test::eventually([&] { return console().commandMode(); })) << console().text();

    QTest::mouseClick(window.view, Qt::LeftButton, {}, QPoint(120, 45));
    ASSERT_TRUE(gui_test::eventually([&] {
        return float_property("ridge-erode", "start-x") == 120.0f && float_property("ridge-erode", "start-y") == 45.0f;
    })) << console().text();
    EXPECT_EQ(shown_value(start), "120.00, 45.00");
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    gui_test::screenshot(window, "editor-after-point");
}

TEST_F(ThreadedPalette, ARowShowsAValueChangedByAScriptLineWhenNextDrawn)
{
    call_up();
    select("rain erode (global)");
    v_toolbar::toolbarItem *iterations = row("rain erode (global)", "num-iterations");
    EXPECT_EQ(shown_value(iterations), std::to_string(int_property("rain-erode", "num-iterations")));
    window.scripts().post("set \"num-iterations\" = 4321");
    settle();
    EXPECT_EQ(shown_value(iterations), "4321");
}

} // namespace
