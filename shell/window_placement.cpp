/*
 * Computes window positions within a screen's available area, either pulling a window back inside
 * or finding room next to another one. Sizes and positions are those of the whole frame, title bar
 * included, and without a known screen area the windows stay where they are.
 */
#include "shell/window_placement.h"

#include <algorithm>

#include <QScreen>

namespace v_gui
{

namespace
{

constexpr int gap = 8;

QRect available_area(const QWidget &window)
{
    const QScreen *screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void keep_on_screen(QWidget &window)
{
    const QRect area = available_area(window);
    if (area.isEmpty())
        return;
    const QRect frame = window.frameGeometry();
    // QRect's right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, a frame
    // 400 wide at 1700 moves to 1520. A frame wider than the area gets its left edge at the
    // area's, since the outer max wins.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (x != frame.left() || y != frame.top())
        window.move(x, y);
}

QRect free_place_beside(const QRect &taken, QSize size, const QRect &available)
{
    // The order is the preference: the first candidate that fits entirely is taken.
    const QRect candidates[] = {
        QRect(QPoint(taken.right() + 1 + gap, taken.top()), size),
        QRect(QPoint(taken.left(), taken.bottom() + 1 + gap), size),
        QRect(QPoint(taken.left() - gap - size.width(), taken.top()), size),
        QRect(QPoint(taken.left(), taken.top() - gap - size.height()), size),
    };
    for (const QRect &place : candidates)
        if (available.contains(place))
            return place;
    return QRect();
}

void place_status_window(QWidget &status, int grows_by, const QWidget &editor)
{
    const QRect area = available_area(editor);
    if (area.isEmpty())
        return;
    const QSize frame = status.frameGeometry().size();
    // Reserving the later width now means that growing does not push the window over the editor or
    // off the screen.
    const QSize reserved(frame.width() + grows_by, frame.height());
    QRect place = free_place_beside(editor.frameGeometry(), reserved, area);
    if (place.isEmpty())
        place = QRect(area.bottomRight() - QPoint(reserved.width() - 1, reserved.height() - 1), reserved);
    status.move(place.topLeft());
}

} // namespace v_gui
