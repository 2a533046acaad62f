/*
 * Paints one palette row: a square with the icon inside three rings on the left and a bevelled
 * label face filling the rest. Selection brightens the rings, swaps the light and dark edges of
 * the face, darkens its fill and shifts the text.
 */
#include "toolbar/cmnd_button.h"

#include <QFontMetricsF>

#include "view/widget/pixel_rect.h"

namespace v_gui
{

cmndButton::cmndButton(QImage icon, std::string name, std::string label)
    : icon(std::move(icon)), name(std::move(name)), label(std::move(label))
{
}

void cmndButton::DrawItem(QPainter &owner, const QRect &frame)
{
    const bool selected = isSelected();
    const int left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
    // QRect's right and bottom are the last pixels inside, so this is the height less one: 17 for
    // a row of 18. The label starts at left + h, the icon square's last column, so their black
    // borders share one line.
    const int h = bottom - top;

    const QRect icon_square(QPoint(left, top), QPoint(left + h, bottom));
    if (!icon.isNull())
        owner.drawImage(icon_square.adjusted(3, 3, -3, -3), icon);
    const QColor ring = selected ? QColor(191, 0, 0) : QColor(64, 0, 0);
    const QColor middle_ring = selected ? QColor(255, 0, 0) : QColor(128, 0, 0);
    stroke_pixel_rect(owner, icon_square.adjusted(1, 1, -1, -1), ring);
    stroke_pixel_rect(owner, icon_square.adjusted(2, 2, -2, -2), middle_ring);
    // Uses the rectangle the icon was drawn into, so it must come after the icon to lie over its
    // edge.
    stroke_pixel_rect(owner, icon_square.adjusted(3, 3, -3, -3), ring);
    stroke_pixel_rect(owner, icon_square, Qt::black);

    QRect label_area(QPoint(left + h, top), QPoint(right, bottom));
    stroke_pixel_rect(owner, label_area, Qt::black);
    label_area.adjust(1, 1, -1, -1);
    const QColor light(192, 192, 192), dark(92, 92, 92);
    const QColor top_left = selected ? dark : light;
    const QColor bottom_right = selected ? light : dark;
    if (!label_area.isEmpty()) {
        owner.fillRect(QRect(label_area.left(), label_area.top(), label_area.width(), 1), top_left);
        owner.fillRect(QRect(label_area.left(), label_area.top(), 1, label_area.height()), top_left);
        owner.fillRect(QRect(label_area.right(), label_area.top(), 1, label_area.height()), bottom_right);
        owner.fillRect(QRect(label_area.left(), label_area.bottom(), label_area.width(), 1), bottom_right);
    }
    label_area.adjust(1, 1, -1, -1);
    owner.fillRect(label_area, selected ? QColor(128, 128, 128) : QColor(160, 160, 160));

    // A pressed label moves one pixel up and to the left.
    const double s = selected ? 1.0 : 0.0;
    const QFontMetricsF metrics(owner.font());
    // Centres the text: with top 0, bottom 17, ascent 12 and descent 4 the baseline is 8.5 + 6 - 2
    // = 12.5, or 11.5 when selected.
    const double baseline = top + (bottom - top) * 0.5 + metrics.ascent() * 0.5 - metrics.descent() * 0.5 - s;
    owner.setPen(Qt::black);
    owner.drawText(QPointF(left + h + 5 - s, baseline), QString::fromStdString(label));
}

} // namespace v_gui
