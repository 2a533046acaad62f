/*
 * Drives the 3D window as a user would, with key, wheel and mouse events and lines entered in the
 * console, and checks what it shows against the terrain the script engine holds. The fixture opens
 * the window before a test body and closes it afterwards. Changes reach the window some time after
 * they are made, so tests wait with eventually until the heights agree before they compare
 * pictures, read-outs or console text. Pixel positions depend on the camera and the ground shown,
 * so they are worked out after zooming and before painting.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include <sstream>
#include <vector>

#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QWheelEvent>

#include "script/object_manager.h"
#include "shell/editor_fixture.h"
#include "terrain/sculpt/brush.h"
#include "view/gl/orbit_camera.h"

namespace
{

// Compares bit for bit, with no tolerance, so 0.0 and -0.0 differ. The sizes are compared first
// because memcmp reads a's sample count from both buffers.
bool same_heights(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

bool is_sky(QColor c)
{
    // The margin of 10 keeps greys and ground out: flat ground drawn as (90, 178, 90) would need a
    // blue above 188.
    return c.blue() > std::max(c.red(), c.green()) + 10;
}

// The 3D window opened with F3, as a user opens it, and drawn at least once.
class Window3d : public editor_test
{
  protected:
    Window3d()
    {
        QTest::keyClick(&window, Qt::Key_F3);
        EXPECT_TRUE(window.view_3d && window.view_3d->isVisible());
        if (window.view_3d && !window.view_3d->terrain())
            ADD_FAILURE() << window.view_3d->reason()->text().toStdString();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.view_3d));
    }
    // Runs before the base class takes the editor down, so the window closes while the editor
    // still stands. A test that closed it itself closes it a second time here.
    ~Window3d() override { window.view_3d->close(); }

    v_gui::terrain3dView &terrain() { return *window.view_3d->terrain(); }
    // The terrain as the script thread left it, read while no line runs.
    terrainutil::heightfield terrain_now()
    {
        // The lock is held until the returned heightfield has been built, since the guard goes out
        // of scope after that; without it a running line could change samples while they are read.
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return *hfMgr();
    }
    QImage picture(const std::string &name)
    {
        // grabFramebuffer draws the scene anew before reading it, so the picture holds the present
        // state without a wait for a repaint. The file is for looking at; whether the save works
        // does not affect the test.
        QImage image = terrain().grabFramebuffer();
        image.save(QString::fromStdString("/tmp/vellacor-" + name + ".png"));
        return image;
    }
    // Close enough that a pixel is less than a sample.
    void come_closer()
    {
        const QPointF middle(terrain().width() / 2.0, terrain().height() / 2.0);
        // 120 units of angle delta are one notch of a common wheel, so 120 * 15 = 1800 is fifteen
        // notches forward in a single event.
        QWheelEvent closer(middle, terrain().mapToGlobal(middle), QPoint(), QPoint(0, 120 * 15), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&terrain(), &closer);
    }
    // Where map point (x, y) on the ground shows in the window now.
    QPoint pixel_of(float x, float y)
    {
        // Uses the camera and the heights shown at this moment, so a result goes stale after a
        // zoom, an orbit or a change of the ground. The aspect ratio is divided as floats; as
        // integers, 800 by 600 would give 1.
        const v_gui::camera_view seen = v_gui::camera_matrices(terrain().camera(), terrain().scene(),
                                                               float(terrain().width()) / float(terrain().height()));
        const auto p = v_gui::project(seen, v_gui::world_point(x, y, terrain().heights().heightat(x, y), 1.0f),
                                      terrain().width(), terrain().height());
        EXPECT_TRUE(p);
        return p ? QPoint(int(std::lround(p->x)), int(std::lround(p->y))) : QPoint();
    }
    void send_mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // held is the state after the event, as Qt counts it: the left button for a press and the
        // moves of a drag, none for a release or a hover. sendEvent delivers at once, so the
        // widget has handled the event when this returns.
        QMouseEvent e(type, QPointF(at), terrain().mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(&terrain(), &e);
    }
    // Once the widgets know it too: they hear of it after the window system's window.
    void activate(QWidget &w)
    {
        w.activateWindow();
        EXPECT_TRUE(gui_test::eventually([&] { return QApplication::activeWindow() == &w; }));
    }
    void build_peak()
    {
        for (const char *line : {"use \"cf-peak-builder\"", "properties", "\"num-iterations\" = 2000",
                                 "\"ridge-width\" = 40.0", "\"ridge-height\" = 0.05", "\"peak-size\" = 200.0",
                                 "\"start-x\" = 512.0", "\"start-y\" = 512.0", "end-properties", "apply", "release"})
            enter(line);
    }
};

} // namespace

TEST_F(Window3d, OpensTitled3dViewAndDrawsTheFlatTerrainUnderASky)
{
    EXPECT_EQ(window.view_3d->windowTitle(), "3d-view");
    const QImage image = picture("3d-flat");
    EXPECT_TRUE(is_sky(image.pixelColor(image.width() / 2, 2)));
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_NEAR(middle.red(), 90, 1);
    EXPECT_NEAR(middle.green(), 178, 1);
    EXPECT_NEAR(middle.blue(), 90, 1);
}

TEST_F(Window3d, FollowsARunAndItsUndoOnceEachEnds)
{
    const terrainutil::heightfield flat = terrain_now();
    build_peak();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), terrain_now()); }));
    // Without this the wait above would also pass for a run that did nothing, since window and
    // terrain would agree from the start.
    EXPECT_FALSE(same_heights(terrain().heights(), flat));
    const QImage peak = picture("3d-peak");
    ASSERT_TRUE(gui_test::eventually([&] { return window.undo_action->isEnabled(); }));
    window.undo_action->trigger();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), flat); }));
    EXPECT_NE(picture("3d-undone"), peak);
}

// Whatever ends a change, the window shows the heights the terrain view
// shades: the very same ones, of which it keeps no copy.
TEST_F(Window3d, FollowsEveryKindOfChangeWithTheTerrainViewsOwnHeights)
{
    auto trigger = [&](QAction *action) {
        ASSERT_TRUE(gui_test::eventually([&] { return action->isEnabled(); }));
        action->trigger();
    };
    struct change {
        const char *name;
        std::function<void()> make;
    };
    // The order matters, as each change works on what the one before left: undo takes the stroke
    // back, redo needs that undo, and the last two go from 1024 to 512 and back.
    const change changes[] = {
        {"a run", [&] { build_peak(); }},
        {"a stroke line", [&] { enter("stroke 300,300 420,360"); }},
        {"undo", [&] { trigger(window.undo_action); }},
        {"redo", [&] { trigger(window.redo_action); }},
        {"another size", [&] { enter("new-terrain 512"); }},
        {"the first size again", [&] { enter("new-terrain 1024"); }},
    };
    for (const change &c : changes) {
        // Taken before the change so that the wait cannot end on the old terrain, where window and
        // engine agree already.
        const terrainutil::heightfield before = terrain_now();
        c.make();
        EXPECT_TRUE(gui_test::eventually([&] {
            const terrainutil::heightfield now = terrain_now();
            return !same_heights(now, before) && same_heights(terrain().heights(), now);
        })) << c.name;
        // Compares addresses and not values: equal heights in a second buffer would pass the wait
        // above but fail here.
        EXPECT_EQ(&terrain().heights(), &view().shownHeights()) << c.name;
    }
}

TEST_F(Window3d, ShowsALongRunAsItGrowsAndWhatCancelLeaves)
{
    build_peak();
    const terrainutil::heightfield peak = terrain_now();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), peak); }));

    enter("use \"rain-erode\"");
    enter("set \"num-iterations\" = 100000");
    // Typed as keys, with no wait for the prompt, since the test has to watch the window while the
    // run goes on. The cancel action turning enabled shows that the run has begun.
    QTest::keyClicks(&console(), "apply");
    QTest::keyClick(&console(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return window.cancel_action->isEnabled(); }));
    // While the run goes on, the window shows heights that are neither the
    // start nor any finished state.
    EXPECT_TRUE(gui_test::eventually([&] { return !same_heights(terrain().heights(), peak); }, 20000));
    EXPECT_TRUE(window.cancel_action->isEnabled()) << "the run ended before a copy was seen";
    window.cancel_action->trigger();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), peak); }))
        << "cancel put the peak back";
    enter("release");
}

// The copy of a run shown now is the window's own: the run going on never
// writes into it, only into the next, which takes its place whole.
TEST_F(Window3d, ARunsCopyStaysAsItWasWhileItIsShown)
{
    build_peak();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), terrain_now()); }));
    enter("use \"rain-erode\"");
    enter("set \"num-iterations\" = 100000");
    QTest::keyClicks(&console(), "apply");
    QTest::keyClick(&console(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return window.cancel_action->isEnabled(); }));
    // Different addresses show that the window has left the terrain view's buffer for a copy of
    // its own; equal values alone could not tell the two apart.
    ASSERT_TRUE(gui_test::eventually([&] { return &terrain().heights() != &view().shownHeights(); }, 20000))
        << "no copy of the run was shown";
    // The pointer tells which copy is shown, and the second copy holds what was in it: other
    // values behind the same address mean a write into a shown copy, a new address means a
    // replacement.
    const terrainutil::heightfield *shown = &terrain().heights();
    const terrainutil::heightfield seen = *shown;
    // Copies come between sweeps, which take seconds in sanitizer builds.
    bool replaced = false;
    QElapsedTimer waited;
    waited.start();
    while (!replaced && waited.elapsed() < 60000 && window.cancel_action->isEnabled()) {
        // qWait runs the event loop, which the window needs in order to take a new copy; a plain
        // sleep would hold it up.
        QTest::qWait(50);
        replaced = &terrain().heights() != shown;
        // The old copy is read only while it is still the one shown, as the pointer may be
        // dangling after a replacement.
        if (!replaced) {
            EXPECT_TRUE(same_heights(*shown, seen)) << "after " << waited.elapsed() << " ms";
        }
    }
    EXPECT_TRUE(replaced) << "a later copy took its place";
    window.cancel_action->trigger();
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    EXPECT_TRUE(gui_test::eventually([&] { return &terrain().heights() == &view().shownHeights(); }))
        << "the terrain view's heights once the run ended";
    enter("release");
}

TEST_F(Window3d, AClickOnTheTerrainAnswersAWaitingGetmousepoint)
{
    build_peak();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), terrain_now()); }));
    // Close enough that a pixel is less than a sample.
    const QPointF middle(terrain().width() / 2.0, terrain().height() / 2.0);
    QWheelEvent closer(middle, terrain().mapToGlobal(middle), QPoint(), QPoint(0, 120 * 15), Qt::NoButton,
                       Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&terrain(), &closer);
    const v_gui::terrain_scene scene = terrain().scene();
    const v_gui::camera_view seen =
        v_gui::camera_matrices(terrain().camera(), scene, float(terrain().width()) / float(terrain().height()));
    const float x = 600.0f, y = 580.0f;
    const auto pixel = v_gui::project(seen, v_gui::world_point(x, y, terrain().heights().heightat(x, y), 1.0f),
                                      terrain().width(), terrain().height());
    ASSERT_TRUE(pixel);

    enter("use \"ridge-erode\"");
    // This line does not finish by itself: it waits for a point, so the keys are typed and the
    // coordinate prompt is awaited in place of the usual one.
    QTest::keyClicks(&console(), "getmousepoint \"start-x\", \"start-y\"");
    QTest::keyClick(&console(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return shows("Enter (X,Y) coordinate: ") && console().commandMode(); }));
    ASSERT_TRUE(view().point_capture);
    // The click lands on a whole pixel, up to half a pixel off the projected point, which is why
    // the camera came close and the picked values are allowed an error of 1.
    QTest::mouseClick(&terrain(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(std::lround(pixel->x)), int(std::lround(pixel->y))));
    ASSERT_TRUE(gui_test::eventually([&] { return prompt_back(); })) << console().text();
    float start_x = 0, start_y = 0;
    terrainscript::objectmgr()->get_float_property("ridge-erode", "start-x", &start_x);
    terrainscript::objectmgr()->get_float_property("ridge-erode", "start-y", &start_y);
    EXPECT_NEAR(start_x, x, 1.0f);
    EXPECT_NEAR(start_y, y, 1.0f);
    EXPECT_TRUE(window.view_3d->readout()->text().startsWith(QString::number(int(start_x))))
        << window.view_3d->readout()->text().toStdString();
    enter("release");
}

TEST_F(Window3d, KeysTileTheMapScaleTheHeightsAndResetTheView)
{
    build_peak();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), terrain_now()); }));
    const QImage single = picture("3d-single");
    QTest::keyClick(window.view_3d, Qt::Key_T);
    EXPECT_TRUE(terrain().tiled());
    EXPECT_NE(picture("3d-tiled"), single);
    // The second T turns tiling off again, so the last picture can match the first whether or not
    // R touches tiling.
    QTest::keyClick(window.view_3d, Qt::Key_T);
    QTest::keyClick(window.view_3d, Qt::Key_Plus);
    EXPECT_FLOAT_EQ(terrain().zScale(), 1.25f);
    QTest::mousePress(&terrain(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseMove(&terrain(), QPoint(160, 120));
    QTest::mouseRelease(&terrain(), Qt::LeftButton, Qt::NoModifier, QPoint(160, 120));
    EXPECT_NE(terrain().camera().azimuth_degrees, 45.0f);
    QTest::keyClick(window.view_3d, Qt::Key_R);
    EXPECT_EQ(terrain().camera().azimuth_degrees, 45.0f);
    EXPECT_FLOAT_EQ(terrain().zScale(), 1.0f);
    EXPECT_EQ(picture("3d-reset"), single);
}

// Points of a stroke line: "stroke X,Y X,Y ...".
std::vector<platform::point> stroke_points(const std::string &line)
{
    std::vector<platform::point> points;
    // Skips the leading word up to the first space. With no space, find gives npos, npos + 1 wraps
    // to 0 and the whole line is read.
    std::istringstream words(line.substr(line.find(' ') + 1));
    for (std::string word; words >> word;) {
        platform::point p{};
        // Both numbers must be read for a word to count, so others are passed over: "stroke
        // 480,560 520.5,560" gives (480, 560) and (520.5, 560), and a line with no pair gives an
        // empty vector.
        if (std::sscanf(word.c_str(), "%f,%f", &p.x, &p.y) == 2)
            points.push_back(p);
    }
    return points;
}

TEST_F(Window3d, InSculptModeADragOnTheTerrainPaintsOneStrokeLine)
{
    enter("use \"brush\"");
    enter("set \"strength\" = 3.0");
    enter("release");
    window.sculpt_mode_action->setChecked(true);
    come_closer();
    // All three are worked out before the press, on flat ground; once the stroke raises the
    // terrain the same map point shows at another pixel.
    const QPoint from = pixel_of(480.0f, 560.0f), middle = pixel_of(520.0f, 560.0f), to = pixel_of(560.0f, 560.0f);
    send_mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send_mouse(QEvent::MouseMove, middle, Qt::LeftButton);
    send_mouse(QEvent::MouseMove, to, Qt::LeftButton);
    send_mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // The orbit stays put while painting.
    EXPECT_EQ(terrain().camera().azimuth_degrees, 45.0f);

    ASSERT_TRUE(gui_test::eventually(
        [&] { return prompt_back() && console().text().find("stroke ") != std::string::npos; }, 60000))
        << console().text();
    const std::string text = console().text();
    const std::size_t at = text.rfind("stroke ");
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(text.find("stroke "), at) << "one stroke line";
    const std::vector<platform::point> path = stroke_points(line);
    ASSERT_GE(path.size(), 2u) << line;
    EXPECT_NEAR(path.front().x, 480.0f, 1.0f);
    EXPECT_NEAR(path.front().y, 560.0f, 1.0f);
    // The last point is picked on the ground the stroke raised as it went.
    EXPECT_NEAR(path.back().x, 560.0f, 4.0f) << line;
    EXPECT_NEAR(path.back().y, 560.0f, 4.0f) << line;

    // Replays the printed line on a fresh terrain of the same size and flat height, with the
    // strength set above. Equal bits mean that the line alone is enough to repeat the drag.
    terrainutil::heightfield expected(1024, 1024, 100.0f);
    terrainutil::brush b;
    b.set_float_property("strength", 3.0f);
    b.stroke(expected, path, {});
    EXPECT_TRUE(same_heights(terrain_now(), expected));
    EXPECT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), expected); }));
}

TEST_F(Window3d, InSculptModeTheBrushShowsAsARingUnderThePointer)
{
    enter("use \"brush\"");
    enter("set \"radius\" = 30.0");
    enter("release");
    come_closer();
    const QPoint centre = pixel_of(512.0f, 512.0f);
    window.sculpt_mode_action->setChecked(true);
    send_mouse(QEvent::MouseMove, centre, Qt::NoButton);
    const QImage ring = picture("3d-ring");
    window.sculpt_mode_action->setChecked(false);
    terrain().update();
    const QImage plain = picture("3d-no-ring");
    EXPECT_EQ(ring.pixel(centre), plain.pixel(centre));
    // Around the circle on the ground, and nowhere else, the colour is inverted.
    int changed = 0;
    for (int y = 0; y < ring.height(); ++y)
        for (int x = 0; x < ring.width(); ++x)
            changed += ring.pixel(x, y) != plain.pixel(x, y);
    EXPECT_GT(changed, 100);
    for (int i = 0; i < 16; ++i) {
        // Sixteen steps of pi / 8 make a full turn; step 4, for example, is a quarter turn and
        // looks at (512, 542).
        const float angle = float(i) * 3.14159265f / 8.0f;
        const QPoint on = pixel_of(512.0f + 30.0f * std::cos(angle), 512.0f + 30.0f * std::sin(angle));
        bool inverted = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor a = ring.pixelColor(on + QPoint(dx, dy)), b = plain.pixelColor(on + QPoint(dx, dy));
                // A colour and its inverse add up to 255 per channel: 90 turns into 165 and 178
                // into 77. Two steps are allowed for rounding; blue is not compared.
                inverted =
                    inverted || (std::abs(a.red() + b.red() - 255) <= 2 && std::abs(a.green() + b.green() - 255) <= 2);
            }
        EXPECT_TRUE(inverted) << "angle " << i;
    }
    // One point inside the ring, five pixels from its centre, and two on the ground 88 and 92
    // samples away, well beyond the radius of 30.
    int far_changed = 0;
    for (const QPoint p : {centre + QPoint(0, 5), pixel_of(600.0f, 512.0f), pixel_of(512.0f, 420.0f)})
        far_changed += ring.pixel(p) != plain.pixel(p);
    EXPECT_EQ(far_changed, 0);
}

TEST_F(Window3d, TheMaskOverlayTintsWhatTheMaskHoldsOut)
{
    enter("use \"brush\"");
    enter("set \"radius\" = 60.0");
    enter("set \"hardness\" = 1.0");
    // One dab at the middle with radius 60 is the area masked in; (300, 700), used below, lies
    // about 283 samples away and is held out.
    enter("mask-paint 512,512");
    enter("release");
    enter("use \"mask\"");
    enter("set \"source\" = \"painted\"");
    enter("release");
    const QImage plain = picture("3d-unmasked");
    const QPoint in = pixel_of(512.0f, 512.0f), out = pixel_of(300.0f, 700.0f);
    window.mask_overlay_action->setChecked(true);
    ASSERT_TRUE(gui_test::eventually([&] { return picture("3d-mask") != plain; }));
    const QImage tinted = picture("3d-mask");
    EXPECT_EQ(tinted.pixel(in), plain.pixel(in)) << "masked in";
    // As the 2D view lays its overlay: red at 120 of 255 over the colour.
    const QColor under = plain.pixelColor(out), over = tinted.pixelColor(out);
    // The share left for the ground is 255 - 120 = 135. For a colour of (90, 178, 90) this gives
    // red 120 + 47 = 167, green 94 and blue 47.
    EXPECT_NEAR(over.red(), 120 + under.red() * 135 / 255, 2);
    EXPECT_NEAR(over.green(), under.green() * 135 / 255, 2);
    EXPECT_NEAR(over.blue(), under.blue() * 135 / 255, 2);
    window.mask_overlay_action->setChecked(false);
    EXPECT_TRUE(gui_test::eventually([&] { return picture("3d-mask-off") == plain; }));
    enter("use \"mask\"");
    enter("set \"source\" = \"none\"");
    enter("release");
}

TEST_F(Window3d, AStrokeCutShortByClosingTheWindowStillEndsAsOneLine)
{
    window.sculpt_mode_action->setChecked(true);
    come_closer();
    send_mouse(QEvent::MouseButtonPress, pixel_of(480.0f, 560.0f), Qt::LeftButton);
    send_mouse(QEvent::MouseMove, pixel_of(540.0f, 560.0f), Qt::LeftButton);
    window.view_3d->close();
    ASSERT_TRUE(gui_test::eventually(
        [&] { return prompt_back() && console().text().find("stroke ") != std::string::npos; }, 60000))
        << console().text();
    // The terrain starts flat at 100, so a greater height at the point pressed shows that the
    // stroke so far was kept.
    EXPECT_GT(terrain_now().heightat(480.0f, 560.0f), 100.0f);
}

// Another window taking the keyboard ends the stroke as a release would;
// Esc during the next drag cancels that one and shows the terrain again.
TEST_F(Window3d, AStrokeCutShortByAnotherWindowEndsAsOneLineAndEscCancelsTheNext)
{
    window.sculpt_mode_action->setChecked(true);
    come_closer();
    activate(*window.view_3d);
    send_mouse(QEvent::MouseButtonPress, pixel_of(480.0f, 560.0f), Qt::LeftButton);
    send_mouse(QEvent::MouseMove, pixel_of(540.0f, 560.0f), Qt::LeftButton);
    activate(window);
    // These come after the stroke has ended with the button still down: they must neither lengthen
    // it to 600 nor turn the camera.
    send_mouse(QEvent::MouseMove, pixel_of(600.0f, 560.0f), Qt::LeftButton);
    send_mouse(QEvent::MouseButtonRelease, pixel_of(600.0f, 560.0f), Qt::NoButton);
    EXPECT_EQ(terrain().camera().azimuth_degrees, 45.0f) << "the rest of the drag does not orbit";
    ASSERT_TRUE(gui_test::eventually(
        [&] { return prompt_back() && console().text().find("stroke ") != std::string::npos; }, 60000))
        << console().text();
    const std::string text = console().text();
    const std::size_t at = text.find("stroke ");
    EXPECT_EQ(text.rfind("stroke "), at) << "one stroke line";
    const std::vector<platform::point> path = stroke_points(text.substr(at, text.find('\n', at) - at));
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(path.back().x, 540.0f, 4.0f) << "the stroke so far";
    terrainutil::heightfield expected(1024, 1024, 100.0f);
    terrainutil::brush().stroke(expected, path, {});
    EXPECT_TRUE(same_heights(terrain_now(), expected));
    EXPECT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), expected); }));

    activate(*window.view_3d);
    send_mouse(QEvent::MouseButtonPress, pixel_of(300.0f, 300.0f), Qt::LeftButton);
    send_mouse(QEvent::MouseMove, pixel_of(340.0f, 300.0f), Qt::LeftButton);
    // Waits until the drag shows, so that Esc has something to take back and the wait after it
    // cannot pass at once.
    ASSERT_TRUE(gui_test::eventually([&] { return !same_heights(terrain().heights(), expected); }));
    QTest::keyClick(&terrain(), Qt::Key_Escape);
    send_mouse(QEvent::MouseButtonRelease, pixel_of(340.0f, 300.0f), Qt::NoButton);
    EXPECT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), expected); }));
    enter("# after the cancelled drag");
    EXPECT_EQ(console().text().rfind("stroke "), at) << console().text();
    EXPECT_TRUE(same_heights(terrain_now(), expected));
}

// A picked point's read-out shows its height on the terrain shown now, and
// goes once a terrain without the point replaces it.
TEST_F(Window3d, APickedPointsReadoutFollowsTheTerrainThatReplacesIt)
{
    come_closer();
    const float x = 600.0f, y = 580.0f;
    send_mouse(QEvent::MouseButtonPress, pixel_of(x, y), Qt::LeftButton);
    send_mouse(QEvent::MouseButtonRelease, pixel_of(x, y), Qt::NoButton);
    const QString flat = window.view_3d->readout()->text();
    ASSERT_TRUE(flat.endsWith("h:100.00")) << flat.toStdString();

    enter("new-terrain 1024x1024");
    enter("use \"cf-peak-builder\"");
    // The peak starts at the picked point itself, so the height there has to change while x and y
    // stay.
    for (const char *line : {"set \"num-iterations\" = 200", "set \"peak-size\" = 400.0", "set \"start-x\" = 600.0",
                             "set \"start-y\" = 580.0", "apply", "release"})
        enter(line);
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), terrain_now()); }));
    const QString peak = window.view_3d->readout()->text();
    EXPECT_TRUE(peak.startsWith(flat.left(flat.indexOf("h:")))) << peak.toStdString();
    EXPECT_NE(peak.toStdString(), flat.toStdString()) << "the height where the peak rose";

    // At 512 x 512 the point (600, 580) is off the map, so the read-out has to fall back to its
    // hint.
    enter("new-terrain 512x512");
    ASSERT_TRUE(gui_test::eventually([&] { return terrain().heights().width() == 512; }));
    EXPECT_EQ(window.view_3d->readout()->text().toStdString(), "Click the terrain for a point.");
}
