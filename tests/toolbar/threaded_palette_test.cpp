/*
 * Checks the palette from its first state to its daily use: the tools and rows it is built with,
 * how it is called up and put away, and what a click, double click or Return makes it send. Clicks
 * change the list at once on the GUI thread, while the script lines they cause run on another
 * thread and answer through the console. Direct checks therefore cover the list and the windows,
 * and polling covers what the engine reports. The expected tables follow the palette's order by
 * index, so a new tool or row needs an entry at the same place in each.
 */
#include <cstdint>
#include <ostream>
#include <string>

#include <QFontMetrics>
#include <vector>

#include "palette_fixture.h"

namespace
{

using ThreadedPalette = palette_test;

// Gives the labels in display order. The cast relies on every top-level item being a tool button.
std::vector<std::string> labels_of(v_gui::toolbarView &list)
{
    std::vector<std::string> labels;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        labels.push_back(static_cast<v_gui::cmndButton *>(list.topLevelItem(i))->label);
    return labels;
}

TEST_F(ThreadedPalette, StartsHiddenWithTheSevenToolsFoldedAndNothingSelected)
{
    EXPECT_FALSE(palette.isVisible());
    // The fixture's constructor has published this palette as the application's toolbox.
    EXPECT_EQ(v_gui::toolbox(), &palette);
    EXPECT_EQ(palette.windowTitle(), "tools");
    EXPECT_EQ(palette.height(), 201);
    EXPECT_GE(palette.width(), 251) << "wider where a point row needs it";
    EXPECT_TRUE(palette.windowFlags() & Qt::Tool);
    EXPECT_EQ(labels_of(list()),
              (std::vector<std::string>{"collagen/faulting (peak)", "collagen/faulting (global)", "ridge erode",
                                        "ridge deposit", "rain erode (global)", "fractal landscape generation",
                                        "fractal ridge deposit", "hydraulic erode (global)", "thermal erode (global)",
                                        "droplet erode (global)", "sculpt brush", "sculpt mask"}));
    // Rows per tool, in the order of the labels above. A point row counts once although it holds
    // two properties: the first tool has one point and four numbers, which makes 5.
    const std::vector<int> rows{5, 3, 6, 6, 3, 4, 8, 6, 3, 8, 4, 3};
    for (int i = 0; i < list().topLevelItemCount(); ++i) {
        EXPECT_FALSE(list().topLevelItem(i)->isExpanded()) << i;
        EXPECT_EQ(list().topLevelItem(i)->childCount(), rows[std::size_t(i)]) << i;
    }
    EXPECT_TRUE(list().selectedItems().isEmpty());
    EXPECT_FALSE(editor().isVisible());
}

// A property row as the palette built it: its kind, properties and slider range.
struct shown_row {
    char kind; // 'p'oint, 'f'loat or 'i'nt
    // The only property of a numeric row, or the first of a point row. The second one, y, stays
    // empty for numbers.
    std::string x;
    std::string y;
    // The range and step stay 0 for a point row, which has no slider.
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t step = 0;
    // Stays 0 for point and integer rows.
    float floatifier = 0.0f;
    // Compares every member, the float exactly. The expected table must therefore hold the very
    // same float as the row, 0.01f and not a computed value close to it.
    friend bool operator==(const shown_row &, const shown_row &) = default;
    // Lets googletest print readable rows when two lists differ, such as "500..30000 step 1 x0.01"
    // for the range of peak-size.
    friend std::ostream &operator<<(std::ostream &os, const shown_row &r)
    {
        return os << r.kind << ' ' << r.x << ' ' << r.y << ' ' << r.min << ".." << r.max << " step " << r.step << " x"
                  << r.floatifier;
    }
};

// Tells the kind of a row by its class and copies out what the palette gave it. A class not known
// here becomes '?', which matches no expected row, so the comparison fails and shows it.
shown_row shown(QTreeWidgetItem *item)
{
    if (auto *point = dynamic_cast<v_toolbar::pointListItem *>(item))
        return {'p', point->property, point->property_y};
    if (auto *number = dynamic_cast<v_toolbar::floatListItem *>(item))
        return {'f', number->property, "", number->min, number->max, number->step, number->floatifier};
    if (auto *number = dynamic_cast<v_toolbar::intListItem *>(item))
        return {'i', number->property, "", number->min, number->max, number->step};
    return {'?', "", ""};
}

// Compares whole rows, so a wrong kind, order, range or factor fails here, where the test above
// only counts them.
TEST_F(ThreadedPalette, ListsEveryToolsPropertyRowsInOrderWithTheirSliderRanges)
{
    const auto point = [](const char *x, const char *y) { return shown_row{'p', x, y}; };
    // Both number helpers fix the step at 1. For example, real("rain", 1, 1000, 0.0001f) expects a
    // float row from 1 to 1000 with that factor.
    const auto real = [](const char *p, std::int32_t min, std::int32_t max, float floatifier) {
        return shown_row{'f', p, "", min, max, 1, floatifier};
    };
    const auto whole = [](const char *p, std::int32_t min, std::int32_t max) {
        return shown_row{'i', p, "", min, max, 1};
    };
    // One inner list for each tool, in palette order, with its rows from top to bottom.
    const std::vector<std::vector<shown_row>> expected{
        {point("start-x", "start-y"), real("peak-size", 500, 30000, 0.01f), real("ridge-width", 1, 3000, 0.01f),
         real("ridge-height", -100, 100, 0.01f), whole("num-iterations", 1, 50000)},
        {real("ridge-width", 1, 3000, 0.01f), real("ridge-height", -100, 100, 0.01f),
         whole("num-iterations", 1, 50000)},
        {point("end-x", "end-y"), point("start-x", "start-y"), real("erosion-length", 1, 3000, 0.01f),
         real("erosion-width", 1, 3000, 0.01f), real("erosion-depth", 1, 1000, 0.01f),
         real("erosion-percent", 1, 1000, 0.001f)},
        {point("end-x", "end-y"), point("start-x", "start-y"), real("deposit-length", 1, 3000, 0.01f),
         real("deposit-width", 1, 3000, 0.01f), real("deposit-depth", 1, 1000, 0.01f),
         real("deposit-percent", 1, 1000, 0.001f)},
        {real("slough-width", 1, 3000, 0.01f), real("slough", 1, 100, 0.01f), whole("num-iterations", 1, 50000)},
        {point("end-x", "end-y"), point("start-x", "start-y"), real("maximum-change", 1, 50000, 0.01f),
         real("rate-of-change", 1, 100, 0.01f)},
        {point("end-x", "end-y"), point("start-x", "start-y"), real("maximum-change", 1, 50000, 0.01f),
         real("rate-of-change", 1, 100, 0.01f), real("deposit-length", 1, 3000, 0.01f),
         real("deposit-width", 1, 3000, 0.01f), real("deposit-depth", 1, 100, 0.01f),
         real("deposit-percent", 1, 1000, 0.001f)},
        {real("rain", 1, 1000, 0.0001f), real("evaporation", 1, 1000, 0.001f), real("capacity", 1, 10000, 0.01f),
         real("erosion", 1, 100, 0.01f), real("deposition", 1, 100, 0.01f), whole("num-iterations", 1, 5000)},
        {real("talus-angle", 1, 8900, 0.01f), real("rate", 1, 100, 0.01f), whole("num-iterations", 1, 2000)},
        {whole("num-droplets", 1, 5000000), whole("lifetime", 1, 64), whole("radius", 1, 8),
         real("inertia", 0, 100, 0.01f), real("capacity", 1, 10000, 0.01f), real("erosion", 1, 100, 0.01f),
         real("deposition", 1, 100, 0.01f), real("evaporation", 1, 1000, 0.001f)},
        {real("radius", 1, 10240, 0.1f), real("strength", 0, 1000, 0.01f), real("spacing", 1, 200, 0.01f),
         real("hardness", 0, 100, 0.01f)},
        {real("low", -200000, 200000, 0.01f), real("high", -200000, 200000, 0.01f), real("softness", 0, 100000, 0.01f)},
    };
    // The object names that script lines use, which differ from the labels shown. They run
    // parallel to the expected rows and must be as many.
    const std::vector<std::string> names{"cf-peak-builder", "cf-builder",      "ridge-erode",     "ridge-deposit",
                                         "rain-erode",      "fractal-builder", "fractal-deposit", "hydraulic-erode",
                                         "thermal-erode",   "droplet-erode",   "brush",           "mask"};
    // Stops the test when the counts differ, because the loop uses the same index for both tables.
    ASSERT_EQ(list().topLevelItemCount(), int(expected.size()));
    for (int i = 0; i < list().topLevelItemCount(); ++i) {
        auto *button = static_cast<v_gui::cmndButton *>(list().topLevelItem(i));
        // Adds the tool's label to any failure inside the loop.
        SCOPED_TRACE(button->label);
        EXPECT_EQ(button->name, names[std::size_t(i)]);
        std::vector<shown_row> rows;
        for (int k = 0; k < button->childCount(); ++k)
            rows.push_back(shown(button->child(k)));
        EXPECT_EQ(rows, expected[std::size_t(i)]);
    }
}

TEST_F(ThreadedPalette, RightClickOnTheTerrainCentresItOnThePointer)
{
    call_up();
    const QPoint pointer = window.view->mapToGlobal(QPoint(300, 200));
    // One pixel of tolerance, because the centre of a rectangle with an even width or height falls
    // between two pixels and is rounded.
    EXPECT_LE(std::abs(palette.frameGeometry().center().x() - pointer.x()), 1);
    EXPECT_LE(std::abs(palette.frameGeometry().center().y() - pointer.y()), 1);
    gui_test::screenshot(palette, "palette-called-up");
}

TEST_F(ThreadedPalette, SelectingAToolExecutesItsUseLineAndFoldsTheOthers)
{
    call_up();
    // A first tool is selected and unfolded so that the second selection has something to fold.
    select("collagen/faulting (peak)");
    EXPECT_TRUE(tool("collagen/faulting (peak)")->isExpanded());

    click(tool("ridge erode"));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("Selected \"ridge-erode\"\n"); })) << console().text();
    EXPECT_TRUE(shows("command: use \"ridge-erode\"\n")) << console().text();
    EXPECT_TRUE(tool("ridge erode")->isExpanded());
    EXPECT_FALSE(tool("collagen/faulting (peak)")->isExpanded());
    // The rectangle is empty for a row inside a folded tool, so this shows that each row has
    // really been laid out.
    for (int i = 0; i < tool("ridge erode")->childCount(); ++i)
        EXPECT_FALSE(list().visualItemRect(tool("ridge erode")->child(i)).isEmpty()) << i;
    settle();
    {
        // The inner scope gives the lock back before the wait for the prompt, so the script thread
        // is not held up meanwhile.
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
    // The selection's own output must be complete before the text is copied, or a late prompt
    // would look like the effect of the click.
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); }));
    const std::string before = console().text();

    click(row("ridge erode", "erosion-width"));
    // Gives a line wrongly sent by the click time to run and show up before the texts are
    // compared.
    settle();
    EXPECT_TRUE(row("ridge erode", "erosion-width")->isSelected());
    EXPECT_TRUE(tool("ridge erode")->isExpanded());
    EXPECT_EQ(console().text(), before);
}

TEST_F(ThreadedPalette, DoubleClickingAToolSelectsItAndAppliesIt)
{
    // Handed to the script thread before the palette is used, so the apply runs one iteration and
    // ends soon.
    window.scripts().post_task([] { terrainscript::objectmgr()->set_int_property("cf-builder", "num-iterations", 1); });
    call_up();
    double_click(tool("collagen/faulting (global)"));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: apply\n"); })) << console().text();
    // The press and release ahead of the double click select the tool, and the double click
    // applies it. The selection must therefore be reported first, or apply would meet another
    // object or none.
    EXPECT_LT(console().text().find("Selected \"cf-builder\"\n"), console().text().find("command: apply\n"));
    settle();
    EXPECT_TRUE(terrain_changed());
}

TEST_F(ThreadedPalette, EnterOnTheSelectedToolAppliesIt)
{
    window.scripts().post_task([] { terrainscript::objectmgr()->set_int_property("cf-builder", "num-iterations", 1); });
    call_up();
    select("collagen/faulting (global)");
    // Return acts on the selected tool, so the selection above has to come first.
    QTest::keyClick(list().viewport(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: apply\n"); })) << console().text();
}

TEST_F(ThreadedPalette, RightClickInTheListHidesItAndKeepsTheSelection)
{
    call_up();
    open_editor("ridge deposit", "deposit-width");
    // Lands on the header of another tool, which must not become selected by it.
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
    // Checked without polling: the palette is hidden while the double click itself is handled, so
    // that the terrain below is free for the next click.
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
    // The point travels through a console line to the script thread, so both properties are
    // polled. Whole numbers such as 120 and 45 are exact in a float, which makes == fit here.
    ASSERT_TRUE(gui_test::eventually([&] {
        return float_property("ridge-erode", "start-x") == 120.0f && float_property("ridge-erode", "start-y") == 45.0f;
    })) << console().text();
    // Drawing the row again is enough to show the new point. Nothing has to tell the row about it.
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
    // Changes the property behind the palette's back, as a typed line would.
    window.scripts().post("set \"num-iterations\" = 4321");
    settle();
    // The row holds its old text until it is drawn, and shown_value forces that by grabbing the
    // list.
    EXPECT_EQ(shown_value(iterations), "4321");
}

} // namespace

namespace
{

// A point row of four-digit coordinates, drawn where the list draws it, keeps
// its value inside the list's visible width.
TEST_F(ThreadedPalette, PointRowShowsItsWholeValue)
{
    call_up();
    select("collagen/faulting (peak)");
    v_toolbar::toolbarItem *point = row("collagen/faulting (peak)", "start-x");
    const QRect r = list().visualItemRect(point);
    const QFontMetrics metrics(list().font());
    // Adds up where the value would end: the row's left edge, the bullet column of one "f" plus 5,
    // 105 more to the start of the value, then the text itself. With an "f" of 3 pixels the value
    // starts 113 pixels into the row. The text is only measured, not set on the tool, so these
    // offsets have to follow the row's drawing code.
    const int value_end =
        r.left() + metrics.horizontalAdvance("f") + 5 + 105 + metrics.horizontalAdvance(" = 1000.00, 1000.00");
    // The viewport leaves out the frame and a visible scroll bar, so this is the width in which a
    // row can really be seen.
    EXPECT_LE(value_end, list().viewport()->width());
    gui_test::screenshot(palette, "palette-point-row");
}

} // namespace
