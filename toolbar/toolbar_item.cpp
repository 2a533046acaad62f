/*
 * Draws property rows and starts the editing of what they show. The base class fixes the drawing
 * order: read the value, draw the subclass's bullet, then the name and value texts, which are
 * formatted from that read. Invoking a numeric row fills in the palette's shared slider editor and
 * returns it for the palette to show. A point row posts a script command instead and returns null.
 */
#include "toolbar/toolbar_item.h"

#include <QFontMetricsF>

#include "script/object_manager.h"
#include "toolbar/slider_win.h"
#include "toolbar/toolbar_win.h"
#include "toolbar/value_text.h"

namespace v_toolbar
{

namespace
{

std::string quoted(const std::string &name)
{
    return "\"" + name + "\"";
}

} // namespace

toolbarItem::toolbarItem(std::string object, std::string property)
    : property(std::move(property)), object(std::move(object))
{
}

int toolbarItem::rowHeight(const QFontMetrics &owner_font) const
{
    return owner_font.height() + 1;
}

std::string toolbarItem::nameText() const
{
    return property;
}

void toolbarItem::DrawItem(QPainter &owner, const QRect &frame)
{
    // The read must come first: valueText formats the stored value and fetches nothing itself.
    readValue();
    const QFontMetricsF metrics(owner.font());
    const double left = frame.left(), top = frame.top(), bottom = frame.bottom();
    // Right end of the bullet column. With left at 24 and an "f" 3 pixels wide, x is 32, the
    // bullet is centred at 28, the name starts at 37 and the value at 137.
    const double x = left + metrics.horizontalAdvance("f") + 5;

    const QRect column(QPoint(frame.left(), frame.top()), QPoint(int(x), frame.bottom()));
    drawBullet(owner, column, QPointF(left + (x - left) * 0.5, top + (bottom - top) * 0.5));

    const QRect text_area(QPoint(int(x) + 2, frame.top()), frame.bottomRight());
    owner.fillRect(text_area, Qt::white);
    // Centres the font's full height on the row: from top 0 to bottom 14 with ascent 10 and
    // descent 2, the baseline is 7 + 5 - 1 = 11, so the text spans 1 to 13.
    const double baseline = top + (bottom - top) * 0.5 + metrics.ascent() * 0.5 - metrics.descent() * 0.5;
    owner.setPen(QColor(64, 64, 64));
    owner.drawText(QPointF(x + 5, baseline), QString::fromStdString(nameText()));
    owner.setPen(Qt::black);
    owner.drawText(QPointF(x + 105, baseline), QString::fromStdString(" = " + valueText()));

    if (isSelected()) {
        owner.save();
        // Difference with white inverts each channel: the white ground turns black and the grey 64
        // of the name turns 191. The bullet lies outside the area and keeps its colours.
        owner.setCompositionMode(QPainter::CompositionMode_Difference);
        owner.fillRect(text_area, Qt::white);
        owner.restore();
    }
}

numericListItem::numericListItem(std::string object, std::string property, std::int32_t min, std::int32_t max,
                                 std::int32_t step)
    : toolbarItem(std::move(object), std::move(property)), min(min), max(max), step(step)
{
}

sliderWin *numericListItem::editorFor(v_gui::toolbarWin &palette, std::uint8_t kind) const
{
    // The numeric rows share this editor, so whatever the previous row left in it has to be
    // overwritten here. The value is not loaded yet; the palette does that when it shows the
    // editor.
    sliderWin *editor = palette.slider_editor;
    editor->setRange(float(min), float(max), float(step));
    editor->object = object;
    editor->property = property;
    editor->kind = kind;
    return editor;
}

floatListItem::floatListItem(std::string object, std::string property, std::int32_t min, std::int32_t max,
                             std::int32_t step, float floatifier)
    : numericListItem(std::move(object), std::move(property), min, max, step), floatifier(floatifier)
{
    // A virtual call in a constructor reaches this class's own version, which is the one needed
    // here.
    readValue();
}

void floatListItem::readValue()
{
    terrainscript::objectmgr()->get_float_property(object, property, &value);
}

void floatListItem::drawBullet(QPainter &owner, const QRect &, QPointF centre) const
{
    owner.save();
    owner.setPen(Qt::NoPen);
    owner.setBrush(QColor(255, 0, 0));
    owner.drawEllipse(centre, 2.0, 2.0);
    owner.restore();
}

std::string floatListItem::valueText() const
{
    return two_decimals(value);
}

propertyEditWin *floatListItem::invokeEditor(v_gui::toolbarWin &palette)
{
    sliderWin *editor = editorFor(palette, propertyEditWin::float_kind);
    // Set at each invocation, or the factor of the float row edited before would scale this row's
    // value.
    editor->setFloatifier(floatifier);
    return editor;
}

intListItem::intListItem(std::string object, std::string property, std::int32_t min, std::int32_t max,
                         std::int32_t step)
    : numericListItem(std::move(object), std::move(property), min, max, step)
{
}

void intListItem::readValue()
{
    terrainscript::objectmgr()->get_int_property(object, property, &value);
}

void intListItem::drawBullet(QPainter &owner, const QRect &column, QPointF) const
{
    // The insets leave a small block inside the column: 9 by 15 pixels become 3 by 7.
    owner.fillRect(column.adjusted(3, 4, -3, -4), QColor(0, 0, 255));
}

std::string intListItem::valueText() const
{
    return std::to_string(value);
}

propertyEditWin *intListItem::invokeEditor(v_gui::toolbarWin &palette)
{
    // The floatifier stays as the last float row left it; the int kind ignores it.
    return editorFor(palette, propertyEditWin::int_kind);
}

pointListItem::pointListItem(std::string object, std::string property_x, std::string property_y)
    : toolbarItem(std::move(object), std::move(property_x)), property_y(std::move(property_y))
{
    readValue();
}

void pointListItem::readValue()
{
    // Both start from the last known point, so a coordinate that a read leaves untouched keeps its
    // earlier value.
    float x = float(point.x()), y = float(point.y());
    terrainscript::objectmgr()->get_float_property(object, property, &x);
    terrainscript::objectmgr()->get_float_property(object, property_y, &y);
    point = QPointF(x, y);
}

void pointListItem::drawBullet(QPainter &owner, const QRect &, QPointF centre) const
{
    // The base class goes on drawing with the same painter, so pen and brush are put back
    // afterwards.
    owner.save();
    owner.setPen(Qt::NoPen);
    owner.setBrush(Qt::black);
    owner.drawEllipse(centre, 1.0, 1.0);
    owner.setPen(Qt::black);
    owner.setBrush(Qt::NoBrush);
    owner.drawEllipse(centre, 3.0, 3.0);
    owner.restore();
}

std::string pointListItem::nameText() const
{
    return property + ", " + property_y;
}

std::string pointListItem::valueText() const
{
    return two_decimals(float(point.x())) + ", " + two_decimals(float(point.y()));
}

// For properties "a" and "b" the line is: getmousepoint "a", "b". It is only posted here; the row
// shows the new pair at a later draw, once readValue fetches it.
propertyEditWin *pointListItem::invokeEditor(v_gui::toolbarWin &palette)
{
    // The request fills the engine's current object: this row's tool, which
    // the palette selects first when it is not.
    palette.execute("getmousepoint " + quoted(property) + ", " + quoted(property_y), object);
    return nullptr;
}

} // namespace v_toolbar
