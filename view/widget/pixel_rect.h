#pragma once

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QRect>

#include "platform/geometry.h"

namespace v_gui
{

// Rectangles are inclusive, as the drawing code was written for: (l, t, r, b)
// covers the pixels l to r and t to b. A right below the left covers nothing.
inline int pixel_coordinate(float v)
{
    // Far beyond any widget; keeps non-finite and huge values from the conversion.
    constexpr float limit = 1.0e6f;
    return std::isnan(v) ? 0 : int(std::lround(std::clamp(v, -limit, limit)));
}

inline QRect pixel_rect(float left, float top, float right, float bottom)
{
    if (std::isnan(left) || std::isnan(top) || std::isnan(right) || std::isnan(bottom))
        return QRect();
    return QRect(QPoint(pixel_coordinate(left), pixel_coordinate(top)),
                 QPoint(pixel_coordinate(right), pixel_coordinate(bottom)));
}

inline QRect pixel_rect(const platform::rect &r)
{
    return pixel_rect(r.left, r.top, r.right, r.bottom);
}

// A one-pixel outline on the rectangle's outermost pixels, each pixel covered
// once, so that it also works with an inverting composition mode.
inline void stroke_pixel_rect(QPainter &p, const QRect &r, const QBrush &brush)
{
    if (r.isEmpty())
        return;
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), brush);
    if (r.height() == 1)
        return;
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), brush);
    if (r.height() == 2)
        return;
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), brush);
    if (r.width() > 1)
        p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), brush);
}

} // namespace v_gui
