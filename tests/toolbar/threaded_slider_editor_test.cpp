/*
 * Drives the palette's property editor with mouse and keys and checks where a new value ends up:
 * the slider, the text field, the script object's property, the row and the console. The fixture
 * calls up the palette, and a test then opens the editor on a row. The slider holds whole numbers,
 * so a float property is scaled: 50.00 sits at 5000. The editor's own state is checked straight
 * after an input, but a write runs later on the script thread, so the tests wait before they read
 * what it changed.
 */
#include <future>
#include <string>

#include <QStyle>
#include <QStyleOptionSlider>

#include "palette_fixture.h"

namespace
{

class ThreadedSliderEditor : public palette_test
{
  protected:
    ThreadedSliderEditor() { call_up(); }

    // Fetched through editor() on each call, so the helpers follow the one editor when it is moved
    // to another row.
    v_toolbar::triangleSlider &slider() { return *editor().slider; }
    std::string text() { return editor().text_field->text().toStdString(); }

    // Where the thumb's centre sits for a value.
    QPoint thumb_at(int value)
    {
        // The style is asked where it would draw the handle for this value, without moving the
        // real slider. The range has to match the slider's, since the handle's place depends on
        // where the value lies between minimum and maximum.
        QStyleOptionSlider option;
        option.initFrom(&slider());
        option.orientation = Qt::Horizontal;
        option.minimum = slider().minimum();
        option.maximum = slider().maximum();
        option.sliderPosition = value;
        option.sliderValue = value;
        const QRect handle = slider().style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
        return handle.center();
    }

    // Drags the thumb as near to `value` as a pixel allows, then steps there
    // with the arrow keys, as a user would.
    void move_slider_to(int value)
    {
        // The press lands on the thumb where it is now, so that the move drags it; a press
        // elsewhere would hit the groove. For peak-size 29500 steps share less than 291 pixels,
        // over 100 steps a pixel, hence the arrow keys afterwards. The value must lie within the
        // slider's range, or the key loops never end.
        QTest::mousePress(&slider(), Qt::LeftButton, {}, thumb_at(slider().value()));
        QTest::mouseMove(&slider(), thumb_at(value));
        QTest::mouseRelease(&slider(), Qt::LeftButton, {}, thumb_at(value));
        while (slider().value() < value)
            QTest::keyClick(&slider(), Qt::Key_Right);
        while (slider().value() > value)
            QTest::keyClick(&slider(), Qt::Key_Left);
    }

    // Doesn't wait for the script thread, so a caller can check the editor as Enter left it and
    // then settle before reading the property.
    void type_and_enter(const std::string &typed)
    {
        editor().text_field->selectAll();
        QTest::keyClicks(editor().text_field, QString::fromStdString(typed));
        QTest::keyClick(editor().text_field, Qt::Key_Return);
    }
};

TEST_F(ThreadedSliderEditor, OpensBesidePeakSizeWithItsValueAndWritesWhatTheSliderSets)
{
    open_editor("collagen/faulting (peak)", "peak-size");
    v_toolbar::toolbarItem *peak_size = row("collagen/faulting (peak)", "peak-size");
    const QRect r = list().visualItemRect(peak_size);
    // The row's rectangle is in viewport coordinates and the editor is a window of its own, so the
    // row's corner is mapped to the screen before the two are compared.
    EXPECT_EQ(editor().pos().y(), list().viewport()->mapToGlobal(r.topLeft()).y()) << "at the row's height";
    EXPECT_FALSE(editor().frameGeometry().intersects(palette.frameGeometry())) << "covering no row";
    EXPECT_EQ(editor().size(), QSize(291, 26));
    EXPECT_TRUE(editor().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(slider().minimum(), 500);
    EXPECT_EQ(slider().maximum(), 30000);
    EXPECT_EQ(slider().value(), 5000);
    EXPECT_EQ(text(), "50.00");
    EXPECT_EQ(shown_value(peak_size), "50.00");
    gui_test::screenshot(editor(), "slider-editor");

    move_slider_to(6000);
    EXPECT_EQ(text(), "60.00");
    // The drag can pass through other values on its way, so this waits for the last one, 6000 on
    // the slider and 60.0 in the property. The row's text is read only after settling.
    ASSERT_TRUE(gui_test::eventually([&] { return float_property("cf-peak-builder", "peak-size") == 60.0f; }));
    settle();
    EXPECT_EQ(shown_value(peak_size), "60.00");
    EXPECT_TRUE(editor().isVisible());
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: set \"peak-size\" = 60.0\n"); })) << console().text();
    gui_test::screenshot(editor(), "slider-editor-60");
    gui_test::screenshot(palette, "palette-peak-size-60");
}

// One typed text with the slider position it must leave and the property value it must write, both
// after clamping to the row's range.
struct typed_case {
    const char *tool;
    const char *property;
    const char *typed;
    int slider;
    float written; // an int property's value as a float
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of typed_case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const typed_case &c, std::ostream *os)
{
    *os << c.property << " typed " << c.typed;
}

class ThreadedSliderEditorTyping : public ThreadedSliderEditor, public ::testing::WithParamInterface<typed_case>
{
};

TEST_P(ThreadedSliderEditorTyping, EnterWritesTheTypedValueWithinTheRangeAndCloses)
{
    const typed_case &c = GetParam();
    open_editor(c.tool, c.property);
    type_and_enter(c.typed);
    // Closing and moving the slider happen within the key press, so both are checked before
    // settling; the property is not.
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(slider().value(), c.slider);
    settle();
    const std::string object = tool(c.tool)->name;
    // The editor's kind, set when the row was opened, picks the getter. The whole numbers in the
    // table are small enough for a float to hold exactly, so the cast back loses nothing.
    if (editor().kind == v_toolbar::propertyEditWin::int_kind)
        EXPECT_EQ(int_property(object, c.property), std::int32_t(c.written));
    else
        EXPECT_EQ(float_property(object, c.property), c.written);
}

// Values past an end stop at that end: 2.5 for ridge-height gives 100 and 1.0, and 1e40, too big
// for a float, gives the int row's maximum of 50000. Text that is no number, and nan, fall to the
// minimum, 5.0 for peak-size. The scale differs by row: 0.5 is 50 for ridge-height, but 0.25 is
// 250 for erosion-percent.
INSTANTIATE_TEST_SUITE_P(
    ThreadedTyped, ThreadedSliderEditorTyping,
    ::testing::Values(typed_case{"collagen/faulting (peak)", "ridge-height", "2.5", 100, 1.0f},
                      typed_case{"collagen/faulting (peak)", "ridge-height", "-7", -100, -1.0f},
                      typed_case{"collagen/faulting (peak)", "ridge-height", "0.5", 50, 0.5f},
                      typed_case{"collagen/faulting (peak)", "num-iterations", "12345", 12345, 12345.0f},
                      typed_case{"collagen/faulting (peak)", "num-iterations", "99999", 50000, 50000.0f},
                      typed_case{"collagen/faulting (peak)", "num-iterations", "1e40", 50000, 50000.0f},
                      typed_case{"collagen/faulting (peak)", "peak-size", "not a number", 500, 5.0f},
                      typed_case{"collagen/faulting (peak)", "peak-size", "nan", 500, 5.0f},
                      typed_case{"collagen/faulting (peak)", "peak-size", "-inf", 500, 5.0f},
                      typed_case{"collagen/faulting (peak)", "peak-size", "1e12", 30000, 300.0f},
                      typed_case{"ridge erode", "erosion-percent", "0.25", 250, 0.25f}));

TEST_F(ThreadedSliderEditor, SetWithoutEnterClosesAndWritesNothing)
{
    open_editor("collagen/faulting (peak)", "peak-size");
    editor().text_field->selectAll();
    QTest::keyClicks(editor().text_field, "70");
    QTest::mouseClick(editor().set_button, Qt::LeftButton);
    EXPECT_FALSE(editor().isVisible());
    // Settling first gives a stray write time to land; otherwise the two checks below could pass
    // too early.
    settle();
    EXPECT_EQ(float_property("cf-peak-builder", "peak-size"), 50.0f);
    EXPECT_FALSE(shows("set \"peak-size\""));
}

TEST_F(ThreadedSliderEditor, InvokingAnotherRowRetargetsTheOneEditorAndLoadsThatValue)
{
    open_editor("collagen/faulting (peak)", "peak-size");
    move_slider_to(5500);
    double_click(row("collagen/faulting (peak)", "ridge-width"));
    ASSERT_TRUE(editor().isVisible());
    EXPECT_EQ(editor().property, "ridge-width");
    EXPECT_EQ(slider().maximum(), 3000);
    EXPECT_EQ(slider().value(), 800);
    EXPECT_EQ(text(), "8.00");
    settle();
    // The slider's write of 5500 still reaches peak-size, although the editor had moved on to
    // ridge-width before it was waited for.
    EXPECT_EQ(float_property("cf-peak-builder", "peak-size"), 55.0f);

    // A value changed elsewhere is what the editor shows when it comes back.
    window.scripts().post("set \"peak-size\" = 75.5");
    // The posted line has to finish before the row is opened again, as the editor loads the value
    // at that moment.
    settle();
    double_click(row("collagen/faulting (peak)", "peak-size"));
    EXPECT_EQ(slider().value(), 7550);
    EXPECT_EQ(text(), "75.50");
}

TEST_F(ThreadedSliderEditor, AnIntRowKeepsTheFloatifierAndWritesWholeNumbers)
{
    // Opening a float row first gives the floatifier its 0.01. The int row leaves it there but
    // doesn't use it: 1000 is 1000 on the slider, not 100000.
    open_editor("collagen/faulting (peak)", "peak-size");
    double_click(row("collagen/faulting (peak)", "num-iterations"));
    EXPECT_EQ(editor().kind, v_toolbar::propertyEditWin::int_kind);
    EXPECT_EQ(editor().floatifier, 0.01f);
    EXPECT_EQ(slider().value(), 1000);
    EXPECT_EQ(text(), "1000");
    QTest::keyClick(&slider(), Qt::Key_Right);
    EXPECT_EQ(text(), "1001");
    ASSERT_TRUE(gui_test::eventually([&] { return int_property("cf-peak-builder", "num-iterations") == 1001; }));
    ASSERT_TRUE(gui_test::eventually([&] { return shows("command: set \"num-iterations\" = 1001\n"); }));
}

TEST_F(ThreadedSliderEditor, AWriteWaitsForTheLineThatIsRunning)
{
    open_editor("collagen/faulting (peak)", "peak-size");
    std::promise<void> release;
    std::promise<void> started;
    // Holds the script thread until release is set, and waiting on started makes sure the task is
    // running before the key is pressed. The task refers to both promises on this stack, so
    // nothing may leave the test before release.set_value(); the checks in between are therefore
    // EXPECTs, which don't return.
    window.scripts().post_task([&] {
        started.set_value();
        release.get_future().wait();
    });
    started.get_future().wait();

    QTest::keyClick(&slider(), Qt::Key_Right);
    EXPECT_EQ(text(), "50.01");
    // The text moves at once, from 5000 to 5001 on the slider, while the property keeps its old
    // value until the held task ends.
    EXPECT_EQ(float_property("cf-peak-builder", "peak-size"), 50.0f);
    release.set_value();
    ASSERT_TRUE(gui_test::eventually([&] { return float_property("cf-peak-builder", "peak-size") == 50.01f; }));
    settle();
    EXPECT_EQ(shown_value(row("collagen/faulting (peak)", "peak-size")), "50.01");
}

TEST_F(ThreadedSliderEditor, HidingThePaletteHidesTheEditor)
{
    open_editor("ridge erode", "erosion-depth");
    palette.Hide();
    EXPECT_FALSE(editor().isVisible());
    // Calling the palette up again must not bring back the editor that was hidden with it.
    call_up();
    EXPECT_FALSE(editor().isVisible());
}

} // namespace
