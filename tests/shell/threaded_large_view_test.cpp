/*
 * Opens a random terrain of 2048 by 1024 samples in the editor and checks its view past column
 * 1024. Two references serve for comparison: terrain_ holds the heights, and full_ their shading,
 * made by the view's own shader. Tests scroll, zoom, pick and paint through the window, then
 * compare pixels, tool properties or heights with what is expected. A test that changes the
 * terrain must make the same change to terrain_ and shade full_ again before it compares pictures.
 */
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "history_fixture.h"
#include "reference/random_terrain.h"
#include "script/object_manager.h"
#include "terrain/io/heightmap_file.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/stroke_path.h"

namespace
{

// A terrain larger than 1024 a side: the view is the terrain's size at the
// zoom, and wherever it is scrolled or zoomed it shows the shading of the
// samples there, takes picked points there and paints strokes there.
class ThreadedLargeView : public editor_history_test
{
  protected:
    ThreadedLargeView()
    {
        std::string error;
        EXPECT_TRUE(terrainutil::save_heightmap(terrain_, (dir / "wide.hm").string(), error)) << error;
        post(v_gui::open_what, dir / "wide.hm");
        EXPECT_TRUE(gui_test::eventually([&] { return view().shownHeights().width() == 2048; }, 60000));
        // The image's rect names its last column and row, so 2047 and 1023 make 2048 by 1024
        // pixels, while Shade() is given the sizes themselves.
        full_.emplace(platform::rect{0, 0, 2047, 1023});
        // Shade() borrows the view's working set, so the engine's lock is held to keep a run out
        // of it meanwhile.
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        view().workingSet().shader.Shade(&*full_, &terrain_, {0, 0, 2048, 1024});
    }

    ~ThreadedLargeView() override
    {
        // Settings outlive the window: a zoom of 0.25 kept from one test would upset the next,
        // which takes a pixel for a sample.
        QSettings settings("vellacor", "vellacor");
        for (const char *key : {"editor-geometry", "editor-panes", "view-zoom"})
            settings.remove(key);
    }

    gui_test::bgr shaded(int x, int y)
    {
        const std::uint8_t *p = full_->pixel(x, y);
        return {p[0], p[1], p[2]};
    }

    terrainutil::heightfield terrain_ = reference::random_terrain(2048, 1024, 9);
    std::optional<platform::image_buffer> full_;
};

TEST_F(ThreadedLargeView, ShowsEverySampleWhereverScrolledAndEveryFourthZoomedOut)
{
    EXPECT_EQ(view().minimumWidth(), 2049);
    EXPECT_EQ(view().minimumHeight(), 1025);
    const QImage whole = painted("large-zoom-1");
    for (const QPoint sample : {QPoint(1100, 100), QPoint(1500, 600), QPoint(1800, 900), QPoint(2047, 1023)})
        EXPECT_EQ(gui_test::pixel_at(whole, sample.x(), sample.y()), shaded(sample.x(), sample.y()))
            << sample.x() << "," << sample.y();

    view().setZoom(0.25);
    // 2049 * 0.25 is 512.25, rounded to 512. At this zoom pixel (511, 255) shows sample (2044,
    // 1020).
    EXPECT_EQ(view().minimumWidth(), qRound(2049 * 0.25));
    const QImage zoomed_out = painted("large-zoom-quarter");
    for (const QPoint pixel : {QPoint(300, 30), QPoint(450, 225), QPoint(511, 255)})
        EXPECT_EQ(gui_test::pixel_at(zoomed_out, pixel.x(), pixel.y()), shaded(pixel.x() * 4, pixel.y() * 4))
            << pixel.x() << "," << pixel.y();
}

TEST_F(ThreadedLargeView, APointPickedBeyond1024IsTheSampleUnderThePointer)
{
    enter("use \"ridge-erode\"");
    window.resize(700, 600);
    scroller().horizontalScrollBar()->setValue(1500);
    scroller().verticalScrollBar()->setValue(500);
    // mapFrom() gives the view's position at the viewport's top left corner. With the bars at 1500
    // and 500 the point is (1620, 580); a bar that stops short gives less, so the checks use `at`
    // itself.
    const QPoint at = QPoint(120, 80) + view().mapFrom(scroller().viewport(), QPoint(0, 0));
    ASSERT_GT(at.x(), 1024);
    gui_test::move_pointer(view(), at);
    ASSERT_NO_FATAL_FAILURE(pick_start_point(at));
    EXPECT_EQ(property("start-x"), float(at.x()));
    EXPECT_EQ(property("start-y"), float(at.y()));
}

// A stroke over the right edge paints the samples it reaches on the left
// too, and the picture shows them there.
TEST_F(ThreadedLargeView, AStrokeAcrossTheEdgeIsPaintedAndShownOnBothSides)
{
    enter("use \"brush\"");
    enter("set \"strength\" = 3.0");
    enter("release");
    window.sculpt_mode_action->setChecked(true);
    // The terrain wraps: the brush at column 2046 reaches column 2050, which is 2050 - 2048 = 2,
    // one of the samples checked below.
    const QPoint from(2030, 500), to(2046, 500);
    for (const auto &[type, at, held] : {std::tuple{QEvent::MouseButtonPress, from, Qt::MouseButtons(Qt::LeftButton)},
                                         std::tuple{QEvent::MouseMove, to, Qt::MouseButtons(Qt::LeftButton)},
                                         std::tuple{QEvent::MouseButtonRelease, to, Qt::MouseButtons()}}) {
        QMouseEvent e(type, QPointF(at), view().mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&view(), &e);
    }
    const std::vector<platform::point> path{{float(from.x()), float(from.y())}, {float(to.x()), float(to.y())}};
    ASSERT_TRUE(gui_test::eventually(
        [&] { return shows("stroke " + terrainutil::stroke_points_text(path) + "\n" + v_gui::cmndLine::prompt); },
        60000))
        << console().text();
    terrainutil::brush b;
    b.set_float_property("strength", 3.0f);
    b.stroke(terrain_, path, {});
    // Without this, a brush too small to cross the edge would pass the comparisons below and prove
    // nothing.
    ASSERT_NE(terrain_.heightat(2.0f, 500.0f), reference::random_terrain(2048, 1024, 9).heightat(2.0f, 500.0f));
    EXPECT_TRUE(gui_test::eventually(
        [&] { return std::memcmp(view().shownHeights().data(), terrain_.data(), sizeof(float) * 2048 * 1024) == 0; }));
    view().workingSet().shader.Shade(&*full_, &terrain_, {0, 0, 2048, 1024});
    const QImage picture = painted("large-stroke");
    for (const QPoint sample : {QPoint(2, 500), QPoint(2010, 505), QPoint(10, 490)})
        EXPECT_EQ(gui_test::pixel_at(picture, sample.x(), sample.y()), shaded(sample.x(), sample.y()))
            << sample.x() << "," << sample.y();
}

} // namespace
