#pragma once

#include <QWidget>

namespace v_gui
{

// The tool palette window, published once at start-up; null until then. A
// right click in the terrain view centres it on the pointer.
QWidget *toolbox();
void inittoolbox(QWidget *palette);

} // namespace v_gui
