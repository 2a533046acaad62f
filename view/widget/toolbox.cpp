/*
 * Holds one widget pointer, set by inittoolbox and returned by toolbox.
 */
#include "view/widget/toolbox.h"

namespace v_gui
{

namespace
{
QWidget *the_toolbox = nullptr;
}

QWidget *toolbox()
{
    return the_toolbox;
}

void inittoolbox(QWidget *palette)
{
    the_toolbox = palette;
}

} // namespace v_gui
