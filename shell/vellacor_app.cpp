#include "shell/vellacor_app.h"

#include "view/widget/toolbox.h"

vellacorApp::vellacorApp(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName("vellacor");
    setObjectName(signature);
    // Window systems match the windows to the installed vellacor.desktop and its icon.
    setDesktopFileName("vellacor");
}

void vellacorApp::setPalette(QWidget *palette)
{
    tool_palette = palette;
    palette->show();
    palette->hide();
    v_gui::inittoolbox(palette);
}
