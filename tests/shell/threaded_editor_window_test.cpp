/*
 * Checks how the editor's window and picture are laid out: zooming, panning, the divider, the
 * startup readout, and placement on the screen. Most tests act on a live window and compare widget
 * geometry or painted pixels, converting between viewport, view and terrain coordinates as they
 * go. Two further tests need no editor: one works through the rule that finds room for the status
 * window beside the editor, the other shows a status window at the edge of the screen.
 */
#include <string>

#include <QFontMetrics>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitterHandle>

#include "editor_fixture.h"
#include "script/object_manager.h"
#include "shell/status_window.h"
#include "shell/window_placement.h"

namespace
{

using gui_test::bgr;

// Clears the stored geometry, pane sizes and zoom after each test, so that what one window kept
// does not shape the next test's window.
class ThreadedEditorWindow : public editor_test
{
  protected:
    ~ThreadedEditorWindow() override
    {
        QSettings settings("vellacor", "vellacor");
        for (const char *key : {"editor-geometry", "editor-panes", "view-zoom"})
            settings.remove(key);
    }

    // The rightmost column with a black pixel in the rows from top to bottom.
    static int rightmost_text(const QImage &image, int top, int bottom)
    {
        // Stays at -1 when columns 0 to 199 hold no black pixel, which fails any lower bound a
        // caller sets.
        int right = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 200; ++x)
                if (gui_test::pixel_at(image, x, y) == (bgr{0, 0, 0}))
                    right = std::max(right, x);
        return right;
    }
};

TEST_F(ThreadedEditorWindow, ReadoutsAndPointPicksGiveTerrainSamplesAtEveryZoom)
{
    window.resize(900, 800);
    enter("use \"ridge-erode\"");
    struct zoom_case {
        QKeyCombination keys;
        double zoom;
    };
    for (const zoom_case &c : {zoom_case{Qt::CTRL | Qt::Key_Equal, 2.0}, zoom_case{Qt::CTRL | Qt::Key_1, 1.0},
                               zoom_case{Qt::CTRL | Qt::Key_Minus, 0.5}}) {
        QTest::keyClick(&console(), c.keys.key(), c.keys.keyboardModifiers());
        ASSERT_EQ(view().zoom(), c.zoom);
        // The picture is 1025 wide, the terrain's 1024 samples and the margin column. Zoom 2 gives
        // 2050, and zoom 0.5 gives 512.5, rounded to 513.
        EXPECT_EQ(view().minimumWidth(), qRound(1025 * c.zoom));
        // Mapping the viewport's corner into the view adds whatever is scrolled off, so the point
        // is in sight at every zoom.
        const QPoint at = QPoint(120, 80) + view().mapFrom(scroller().viewport(), QPoint(0, 0));
        gui_test::move_pointer(view(), at);
        // View pixels are divided by the zoom to get samples: with nothing scrolled off, x 120 is
        // sample 60 at zoom 2 and 240 at zoom 0.5.
        EXPECT_EQ(view().mouse_x, float(at.x() / c.zoom)) << c.zoom;
        EXPECT_EQ(view().mouse_y, float(at.y() / c.zoom)) << c.zoom;

        // A failed assertion inside the helper would leave only the helper; the wrapper ends this
        // test as well.
        ASSERT_NO_FATAL_FAILURE(pick_start_point(at));
        EXPECT_EQ(property("start-x"), float(at.x() / c.zoom)) << c.zoom;
        EXPECT_EQ(property("start-y"), float(at.y() / c.zoom)) << c.zoom;
    }
}

TEST_F(ThreadedEditorWindow, ZoomedPictureShowsEachSampleAsASquare)
{
    enter("use \"cf-builder\"");
    enter("set \"num-iterations\" = 40");
    enter("apply");
    ASSERT_TRUE(gui_test::eventually([] {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return !hfMgr()->dirty;
    }));
    const platform::image_buffer &bitmap = *view().workingSet().bitmap;
    // The image wraps the bitmap's memory without copying it, so it is valid only as long as that
    // bitmap is.
    const QImage terrain(bitmap.bits(), bitmap.width(), bitmap.height(), qsizetype(bitmap.bytes_per_row()),
                         QImage::Format_RGB32);
    view().setZoom(4.0);
    // Keeps the magnifier away from the probes, which lie between 400 and 683.
    gui_test::move_pointer(view(), QPoint(1000, 1000));
    const QImage zoomed = painted("zoom-4");
    for (QPoint sample : {QPoint(100, 100), QPoint(101, 100), QPoint(150, 170)})
        for (QPoint inside : {QPoint(0, 0), QPoint(3, 3)})
            EXPECT_EQ(gui_test::pixel_at(zoomed, sample.x() * 4 + inside.x(), sample.y() * 4 + inside.y()),
                      gui_test::pixel_at(terrain, sample.x(), sample.y()))
                << sample.x() << "," << sample.y();

    view().zoomToFit();
    const QSize room = scroller().maximumViewportSize();
    EXPECT_LE(view().minimumWidth(), room.width());
    EXPECT_LE(view().minimumHeight(), room.height());
    // Fitting means being as large as the room allows: neither side may exceed it and at least one
    // must fill it.
    EXPECT_TRUE(view().minimumWidth() == room.width() || view().minimumHeight() == room.height());
}

TEST_F(ThreadedEditorWindow, MiddleButtonDragPansThePicture)
{
    window.resize(600, 500);
    QScrollBar &across = *scroller().horizontalScrollBar();
    QScrollBar &down = *scroller().verticalScrollBar();
    ASSERT_GT(across.maximum(), 100);
    ASSERT_GT(down.maximum(), 100);
    const QPoint from = view().mapFrom(scroller().viewport(), QPoint(200, 200));
    QTest::mousePress(&view(), Qt::MiddleButton, Qt::NoModifier, from);
    // The move is built by hand to state that the middle button is held: a move has no button of
    // its own, only the set of those pressed.
    QMouseEvent drag(QEvent::MouseMove, QPointF(from - QPoint(60, 40)),
                     view().mapToGlobal(QPointF(from - QPoint(60, 40))), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view(), &drag);
    QTest::mouseRelease(&view(), Qt::MiddleButton, Qt::NoModifier, from - QPoint(60, 40));
    // Dragging 60 left and 40 up moves the picture with the pointer, so the scroll bars go forward
    // by the same amounts.
    EXPECT_EQ(across.value(), 60);
    EXPECT_EQ(down.value(), 40);
}

TEST_F(ThreadedEditorWindow, DividerBetweenConsoleAndViewCanBeDragged)
{
    window.resize(800, 800);
    const int before = console().height();
    // Handle 0 of a splitter is always hidden; handle 1 is the divider between the first two
    // panes.
    QSplitterHandle *handle = window.panes->handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    QMouseEvent drag(QEvent::MouseMove, QPointF(grip + QPoint(0, 120)),
                     handle->mapToGlobal(QPointF(grip + QPoint(0, 120))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip + QPoint(0, 120));
    EXPECT_NEAR(console().height(), before + 120, 2);
}

TEST_F(ThreadedEditorWindow, StartupReadoutIsShownWhole)
{
    const QImage image = painted("startup-readout");
    const int width = QFontMetrics([] {
                          QFont f;
                          f.setPixelSize(9);
                          return f;
                      }())
                          .horizontalAdvance("0.00, 0.00");
    // The read-out under the pointer at 0, 0, its baseline near y 32.
    EXPECT_GE(rightmost_text(image, 24, 34), width - 4);
}

TEST_F(ThreadedEditorWindow, PlacedOnTheScreenItShowsTheWholeTerrainAndComesBackWhereItWas)
{
    const QRect area = window.screen()->availableGeometry();
    window.placeOnScreen();
    EXPECT_TRUE(area.contains(window.frameGeometry()))
        << "on a screen of " << area.width() << "x" << area.height() << " at " << window.frameGeometry().width() << "x"
        << window.frameGeometry().height() << "+" << window.frameGeometry().x() << "+" << window.frameGeometry().y();
    ASSERT_TRUE(gui_test::eventually([&] { return scroller().viewport()->width() > 0; }));
    QApplication::processEvents();
    // One pixel of slack allows for rounding the zoomed size.
    EXPECT_LE(view().minimumWidth(), scroller().viewport()->width() + 1);
    EXPECT_LE(view().minimumHeight(), scroller().viewport()->height() + 1);
    EXPECT_GE(console().height(), 6 * console().fontMetrics().lineSpacing());

    // Differs from the rectangle the second editor is built with, so finding it there again shows
    // that it was kept when the first one closed.
    window.setGeometry(40, 30, 500, 420);
    QApplication::processEvents();
    window.close();
    v_gui::beWindow again({50, 50, 600, 400}, "vellacor");
    again.placeOnScreen();
    EXPECT_EQ(again.geometry(), QRect(40, 30, 500, 420));
}

TEST(StatusWindowPlacement, BesideTheEditorWhereThereIsRoomElseBelowLeftAboveOrNowhere)
{
    const QRect screen(0, 0, 1600, 1200);
    const QSize status(280, 26);
    struct place {
        QRect editor;
        QPoint expected; // (-1, -1): no free place
    };
    // Sides are tried in the order right, below, left, above, with a gap of 8. An editor 1033 wide
    // puts the status at 1033 + 8 = 1041. At 1500 wide, 1508 + 280 exceeds 1600, so it goes below,
    // at 908. The later cases give 500 - 8 - 280 = 212 on the left and 300 - 8 - 26 = 266 above.
    const place places[] = {
        {QRect(0, 0, 1033, 1200), QPoint(1041, 0)},  {QRect(0, 0, 1500, 900), QPoint(0, 908)},
        {QRect(500, 0, 1100, 1200), QPoint(212, 0)}, {QRect(0, 300, 1500, 900), QPoint(0, 266)},
        {QRect(0, 0, 1600, 1200), QPoint(-1, -1)},
    };
    for (const place &p : places) {
        const QRect free = v_gui::free_place_beside(p.editor, status, screen);
        if (p.expected == QPoint(-1, -1)) {
            EXPECT_TRUE(free.isEmpty());
            continue;
        }
        EXPECT_EQ(free.topLeft(), p.expected) << p.editor.width() << "x" << p.editor.height();
        EXPECT_FALSE(free.intersects(p.editor));
    }
}

TEST(StatusWindowPlacement, CancelButtonNeverTakesTheWindowOffTheScreen)
{
    statusWin status({0, 0, 200, 25}, "status-window");
    status.show();
    const QRect area = status.screen()->availableGeometry();
    // right() is the last column inside the area, so the + 1 puts the window's own last column
    // exactly there. Any widening for the cancel button must then be met by moving left.
    status.move(area.right() - status.frameGeometry().width() + 1, area.top());
    platform::message running(platform::status_running_what);
    running.add_int32("Running", 1);
    status.MessageReceived(running);
    ASSERT_TRUE(status.cancel_button->isVisible());
    EXPECT_TRUE(area.contains(status.frameGeometry()));
}

} // namespace
