/*
 * Opens the 3D window with F3, then, when it has no terrain view, checks the reason it displays
 * and runs a tool from the console.
 */
#include "editor_fixture.h"

#include <QLabel>

using NoOpenGL = editor_test;

// On a display without OpenGL the 3D window says why, and the editor goes on.
TEST_F(NoOpenGL, The3dWindowShowsWhyAndTheEditorWorks)
{
    QTest::keyClick(&window, Qt::Key_F3);
    ASSERT_TRUE(window.view_3d && window.view_3d->isVisible());
    // A non-null terrain() is taken to mean OpenGL works here, so the checks below would not
    // apply.
    if (window.view_3d->terrain())
        GTEST_SKIP() << "this display has OpenGL; the 3D window is tried under Xvfb";
    EXPECT_EQ(window.view_3d->windowTitle(), "3d-view");
    EXPECT_TRUE(window.view_3d->reason()->isVisible());
    EXPECT_TRUE(window.view_3d->reason()->text().startsWith("No 3D view: "))
        << window.view_3d->reason()->text().toStdString();
    EXPECT_FALSE(window.view_3d->tile_action->isEnabled());
    enter("use \"cf-builder\"");
    enter("set \"num-iterations\" = 3");
    enter("apply");
    EXPECT_TRUE(shows("command: ")) << console().text();
    enter("release");
    window.view_3d->close();
}
