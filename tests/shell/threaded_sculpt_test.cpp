/*
 * Drives the editor with synthetic mouse drags and compares the result, bit for bit, with a brush
 * stroke computed directly on a separate heightfield. The tests configure the tool through console
 * lines, release it and turn sculpt mode on before the press. Widget pixels are divided by the
 * view's zoom, so the expected path lies in the same terrain coordinates as the drag. The live
 * terrain and the mask are read under the script engine's lock.
 */
#include <cstring>
#include <string>

#include <QApplication>
#include <QMouseEvent>

#include "editor_fixture.h"
#include "terrain/sculpt/brush.h"
#include "terrain/sculpt/mask.h"
#include "terrain/sculpt/stroke_path.h"

namespace
{

using ThreadedSculpt = editor_test;

// sendEvent delivers synchronously, so the handler has finished with the stack event on return.
// held is the button state after the event, which is why a release passes NoButton.
void send_mouse(QWidget &w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST_F(ThreadedSculpt, ADragPaintsOneStrokeLineThatTheConsoleShowsAndTheTerrainTakes)
{
    enter("use \"brush\"");
    enter("set \"strength\" = 3.0");
    enter("release");
    window.sculpt_mode_action->setChecked(true);
    ASSERT_TRUE(view().sculptMode());

    const double zoom = view().zoom();
    const QPoint from(40, 60), middle(70, 60), to(100, 60);
    send_mouse(view(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    send_mouse(view(), QEvent::MouseMove, middle, Qt::LeftButton);
    send_mouse(view(), QEvent::MouseMove, to, Qt::LeftButton);
    send_mouse(view(), QEvent::MouseButtonRelease, to, Qt::NoButton);

    // The middle point at x = 70 lies on the straight line from 40 to 100, so the stroke line is
    // expected to name just the two ends.
    const std::vector<platform::point> path{{float(from.x() / zoom), float(from.y() / zoom)},
                                            {float(to.x() / zoom), float(to.y() / zoom)}};
    const std::string line = "stroke " + terrainutil::stroke_points_text(path);
    ASSERT_TRUE(gui_test::eventually([&] { return shows(line + "\n" + v_gui::cmndLine::prompt); }, 60000))
        << console().text();

    terrainutil::heightfield expected(1024, 1024, 100.0f);
    terrainutil::brush b;
    b.set_float_property("strength", 3.0f);
    b.stroke(expected, path, {});
    // Held to the end of the test, so no script line can change the heights between the two
    // checks.
    std::lock_guard idle(terrainscript::scriptengine()->lock);
    EXPECT_EQ(std::memcmp(hfMgr()->data(), expected.data(), sizeof(float) * 1024 * 1024), 0);
    // The comparison above would also pass if neither field had moved from 100, so this shows that
    // paint landed.
    EXPECT_GT(hfMgr()->heightat(path[0].x, path[0].y), 100.0f);
}

// While a stroke is dragged under a mask, the view shows what the masked
// stroke will leave: held out where the mask holds it out, blended at its edge.
TEST_F(ThreadedSculpt, TheDraggedPreviewIsMaskedAsTheStrokeWillBe)
{
    enter("use \"brush\"");
    enter("set \"radius\" = 30.0");
    enter("set \"hardness\" = 0.2");
    enter("mask-paint 70,60");
    // The mask is painted around the middle of the coming drag, so the stroke crosses its soft
    // edge. Strength is set afterwards, while the brush is still selected.
    enter("set \"strength\" = 3.0");
    enter("use \"mask\"");
    enter("set \"source\" = \"painted\"");
    enter("release");
    window.sculpt_mode_action->setChecked(true);

    const double zoom = view().zoom();
    const QPoint from(40, 60), middle(70, 60), to(100, 60);
    const std::vector<platform::point> path{{float(from.x() / zoom), float(from.y() / zoom)},
                                            {float(middle.x() / zoom), float(middle.y() / zoom)},
                                            {float(to.x() / zoom), float(to.y() / zoom)}};
    send_mouse(view(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    send_mouse(view(), QEvent::MouseMove, middle, Qt::LeftButton);
    send_mouse(view(), QEvent::MouseMove, to, Qt::LeftButton);
    // Taken before the release, so it holds the preview and not the finished stroke.
    const terrainutil::heightfield preview = view().shownHeights();
    send_mouse(view(), QEvent::MouseButtonRelease, to, Qt::NoButton);

    const terrainutil::heightfield before(1024, 1024, 100.0f);
    terrainutil::heightfield expected = before;
    terrainutil::brush b;
    b.set_float_property("radius", 30.0f);
    b.set_float_property("hardness", 0.2f);
    b.set_float_property("strength", 3.0f);
    b.stroke(expected, path, {});
    std::size_t held = 0, blended = 0;
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        const terrainutil::mask &mask = view().workingSet().mask;
        mask.confine(before.data(), expected);
        for (std::size_t i = 0; i < std::size_t(1024) * 1024; ++i) {
            // Counts violations: a cell with mask 0 must still be exactly 100. The next count
            // shows that partly masked cells were really exercised.
            held += mask.painted()[i] == 0.0f && expected.data()[i] != 100.0f;
            blended += mask.painted()[i] > 0.0f && mask.painted()[i] < 1.0f && expected.data()[i] != 100.0f;
        }
    }
    EXPECT_EQ(held, 0u);
    EXPECT_GT(blended, 100u);
    EXPECT_EQ(std::memcmp(preview.data(), expected.data(), sizeof(float) * 1024 * 1024), 0);
}

} // namespace
