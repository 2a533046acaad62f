/*
 * Draws a horizontal slider by hand and lets a click on the bar move the thumb there. Painting and
 * hit testing both take the handle and groove rectangles from the widget's style, so the drawn
 * thumb and the base class's dragging follow the same geometry.
 */
#include "toolbar/triangle_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

namespace v_toolbar
{

namespace
{

const QColor bar_colour(192, 192, 0);
const QColor shadow(92, 92, 92);
const QColor face(216, 216, 216);

} // namespace

triangleSlider::triangleSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    // Without tracking, a drag moves only the slider position; the value, and with it
    // valueChanged, follows on release.
    setTracking(false);
    setFocusPolicy(Qt::StrongFocus);
}

void triangleSlider::showValue(int v)
{
    // Signals are blocked until the function returns, then go back to their former state.
    const QSignalBlocker quiet(this);
    setValue(v);
}

// A click on the bar puts the thumb there and starts a drag from it.
void triangleSlider::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        if (!handle.contains(e->position().toPoint())) {
            const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            const int span = groove.width() - handle.width();
            // Half a thumb is taken off to centre it under the pointer: with a groove of 200 from
            // 0 and a thumb of 20, a click at 100 gives 90 of 180, the middle.
            const int at = e->position().toPoint().x() - groove.left() - handle.width() / 2;
            setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), at, span));
        }
    }
    // Called after the move, so the base class finds the thumb under the pointer and starts the
    // drag.
    QSlider::mousePressEvent(e);
}

void triangleSlider::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int travel_left = groove.left() + handle.width() / 2;
    const int travel_right = groove.right() - (handle.width() - 1) / 2;

    QPainter p(this);
    const int bar_top = 3, bar_bottom = 8;
    const QRect bar(QPoint(travel_left - 3, bar_top), QPoint(travel_right + 3, bar_bottom));
    p.fillRect(bar, bar_colour);
    p.setPen(shadow);
    p.drawRect(bar.adjusted(0, 0, -1, -1));

    const int marks_top = height() - 6;
    for (int i = 0; i < hash_marks; ++i) {
        // Multiplying before dividing puts the last mark exactly on travel_right.
        const int x = travel_left + (travel_right - travel_left) * i / (hash_marks - 1);
        p.drawLine(x, marks_top, x, marks_top + 4);
    }

    const int x = handle.center().x();
    const int apex = bar_bottom - 1;
    const QPolygon thumb({QPoint(x, apex), QPoint(x + 6, apex + 9), QPoint(x - 6, apex + 9)});
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(hasFocus() ? face.lighter(110) : face);
    p.setPen(hasFocus() ? QColor(0, 0, 192) : shadow);
    p.drawPolygon(thumb);
}

} // namespace v_toolbar
