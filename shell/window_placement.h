#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

namespace v_gui
{

// Moves a window that grew or was placed partly off its screen back inside
// the screen's available area, as far as it fits.
void keep_on_screen(QWidget &window);

// Places the status window where it covers neither the editor window nor
// leaves the screen: beside the editor, else below, left of or above it,
// else in the screen's bottom right corner. `grows_by` is the width it may
// still take on (its Cancel button).
void place_status_window(QWidget &status, int grows_by, const QWidget &editor);

// Where a window of frame size `size` fits in `available` when placed beside
// the rectangle `taken`; an empty rectangle when it fits nowhere there.
QRect free_place_beside(const QRect &taken, QSize size, const QRect &available);

} // namespace v_gui
