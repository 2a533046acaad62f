#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <QOpenGLWidget>
#include <QWheelEvent>

#include "script/object_manager.h"
#include "shell/editor_fixture.h"
#include "view/gl/orbit_camera.h"

namespace
{

bool same_heights(const terrainutil::heightfield &a, const terrainutil::heightfield &b)
{
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(float) * a.width() * a.height()) == 0;
}

bool is_sky(QColor c)
{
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
    ~Window3d() override { window.view_3d->close(); }

    v_gui::terrain3dView &terrain() { return *window.view_3d->terrain(); }
    // The terrain as the script thread left it, read while no line runs.
    terrainutil::heightfield terrain_now()
    {
        std::lock_guard idle(terrainscript::scriptengine()->lock);
        return *hfMgr();
    }
    QImage picture(const std::string &name)
    {
        QImage image = terrain().grabFramebuffer();
        image.save(QString::fromStdString("/tmp/vellacor-" + name + ".png"));
        return image;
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
    EXPECT_FALSE(same_heights(terrain().heights(), flat));
    const QImage peak = picture("3d-peak");
    ASSERT_TRUE(gui_test::eventually([&] { return window.undo_action->isEnabled(); }));
    window.undo_action->trigger();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), flat); }));
    EXPECT_NE(picture("3d-undone"), peak);
}

TEST_F(Window3d, ShowsALongRunAsItGrowsAndWhatCancelLeaves)
{
    build_peak();
    const terrainutil::heightfield peak = terrain_now();
    ASSERT_TRUE(gui_test::eventually([&] { return same_heights(terrain().heights(), peak); }));

    enter("use \"rain-erode\"");
    enter("set \"num-iterations\" = 100000");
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
    QTest::keyClicks(&console(), "getmousepoint \"start-x\", \"start-y\"");
    QTest::keyClick(&console(), Qt::Key_Return);
    ASSERT_TRUE(gui_test::eventually([&] { return shows("Enter (X,Y) coordinate: ") && console().commandMode(); }));
    ASSERT_TRUE(view().point_capture);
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
