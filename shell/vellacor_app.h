#pragma once

#include <QApplication>
#include <QWidget>

#include "shell/be_window.h"

// The application: owns nothing itself, but names its two main windows.
class vellacorApp : public QApplication
{
  public:
    static constexpr const char *signature = "application/x-vnd.vellacor";

    vellacorApp(int &argc, char **argv);

    // Shows the palette once and hides it again, then publishes it; a right
    // click in the terrain view calls it up.
    void setPalette(QWidget *palette);

    v_gui::beWindow *main_window = nullptr;
    QWidget *tool_palette = nullptr;
};
