#pragma once

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QTreeWidgetItem>

namespace v_gui
{

// One row of the palette's outline list. Each row draws itself completely;
// `frame` has inclusive edges, as the drawing code was written for.
class paletteRow : public QTreeWidgetItem
{
  public:
    virtual void DrawItem(QPainter &owner, const QRect &frame) = 0;
    // Distance from the row's top edge to its bottom edge, in pixels.
    virtual int rowHeight(const QFontMetrics &owner_font) const = 0;
};

} // namespace v_gui
