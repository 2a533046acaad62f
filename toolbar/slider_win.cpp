/*
 * Edits one number through an integer slider and a text field that are kept in step. Moving the
 * slider rewrites the text and posts a write; typed text is first turned into a slider position,
 * so both ways write the slider's value, scaled by the floatifier for a float. The kind, names,
 * range and floatifier must be set before loadValue, which uses them to place the slider. Writes
 * run later on the script thread and then ask the list to repaint the row.
 */
#include "toolbar/slider_win.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "platform/conversions.h"
#include "script/engine.h"
#include "script/literal.h"
#include "script/object_manager.h"
#include "toolbar/toolbar_item.h"
#include "toolbar/value_text.h"

namespace v_toolbar
{

namespace
{

// The assignment a user would type for the write, when it reaches the same
// property: "set" writes the engine's current object, the editor the row's.
std::string set_line(const std::string &object, const std::string &property, const std::string &value)
{
    // The empty result makes paletteScripts::write show nothing, though the property has been
    // written.
    if (terrainscript::scriptengine()->current_object() != object)
        return {};
    return "set \"" + property + "\" = " + value;
}

} // namespace

sliderWin::sliderWin(const QRect &frame, paletteScripts &scripts, QWidget *parent)
    : propertyEditWin(parent, Qt::Tool | Qt::FramelessWindowHint), scripts(scripts)
{
    setObjectName("slider-win");
    setWindowTitle("slider-win");
    setGeometry(frame);
    setFixedSize(frame.size());
    // Corners are inclusive, so the last pixel row is height - 1: a frame from y 200 to 225 is 26
    // high and gives 25.
    const int bottom = frame.height() - 1;

    slider = new triangleSlider(this);
    slider->setObjectName("slider-win:slider");
    slider->setGeometry(QRect(QPoint(100, 1), QPoint(frame.width() - 1 - 5, bottom - 1)));
    slider->setRange(0, 100);

    text_field = new QLineEdit(this);
    text_field->setObjectName("slider-win:text-control");
    text_field->setGeometry(QRect(QPoint(30, 2), QPoint(90, bottom - 2)));

    set_button = new QPushButton("set", this);
    set_button->setObjectName("close-it-button");
    set_button->setGeometry(QRect(QPoint(2, 2), QPoint(25, bottom - 2)));
    // Outside a QDialog, Qt does not turn Enter into a click on the default button; keyPressEvent
    // does that here.
    set_button->setDefault(true);
    set_button->setAutoDefault(false);
    set_button->setFocusPolicy(Qt::TabFocus);

    connect(slider, &QSlider::valueChanged, this, [this] { sliderSet(); });
    connect(text_field, &QLineEdit::returnPressed, this, [this] { textCommitted(); });
    // "set" closes the editor; it does not apply the text.
    connect(set_button, &QPushButton::clicked, this, [this] {
        hide();
        give_console_focus();
    });
}

void sliderWin::setRange(float min, float max, float step)
{
    // A new range can clamp the old position and emit valueChanged. Unblocked, that would run
    // sliderSet and write the clamped number to the property edited before.
    const QSignalBlocker quiet(slider);
    slider->setRange(platform::to_i32(min), platform::to_i32(max));
    slider->setSingleStep(platform::to_i32(step));
}

void sliderWin::setFloatifier(float f)
{
    floatifier = f;
}

int sliderWin::sliderValueOf(double v) const
{
    // Not a number reads as 0, as unreadable text does; the slider then
    // clamps it into its range.
    if (std::isnan(v))
        return std::clamp(0, slider->minimum(), slider->maximum());
    // Clamping comes before the conversion to int, so infinities and huge values end on a limit of
    // the slider.
    v = std::clamp(v, double(slider->minimum()), double(slider->maximum()));
    // A floatifier such as 0.001 is not exact in binary, so 0.25 / 0.001
    // comes out a hair below 250; truncating that would lose a whole unit.
    const double whole = std::round(v);
    // The tolerance grows with the value: near 250 it is 0.00025, so 249.99999 becomes 250 while
    // 249.9 is still cut to 249.
    if (std::fabs(v - whole) <= 1.0e-6 * std::max(1.0, std::fabs(whole)))
        return platform::to_i32(whole);
    return platform::to_i32(v);
}

void sliderWin::loadValue()
{
    if (kind == float_kind) {
        float v = 0.0f;
        terrainscript::objectmgr()->get_float_property(object, property, &v);
        // With a floatifier of 0.01, a property of 0.25 belongs at slider position 25.
        slider->showValue(sliderValueOf(v / floatifier));
        text_field->setText(QString::fromStdString(two_decimals(v)));
    } else if (kind == int_kind) {
        std::int32_t v = 0;
        terrainscript::objectmgr()->get_int_property(object, property, &v);
        slider->showValue(sliderValueOf(v));
        text_field->setText(QString::number(v));
    }
}

void sliderWin::sliderSet()
{
    const int v = slider->value();
    const std::string text = kind == float_kind ? two_decimals(floatifier * float(v)) : std::to_string(v);
    text_field->setText(QString::fromStdString(text));
    updateProperty();
}

void sliderWin::textCommitted()
{
    // strtod stops at the first character that does not fit a number: "12abc" gives 12 and "abc"
    // gives 0.
    float v = platform::narrow_to_float(std::strtod(text_field->text().toStdString().c_str(), nullptr));
    if (kind == float_kind)
        v = v / floatifier;
    // Typed values snap to slider positions: 0.257 with a floatifier of 0.01 becomes 25, and 0.25
    // is written.
    slider->showValue(sliderValueOf(v));
    updateProperty();
    hide();
    give_console_focus();
}

void sliderWin::updateProperty()
{
    std::function<std::string()> write;
    if (kind == float_kind) {
        const float v = floatifier * float(slider->value());
        // The names are copied into the task, so re-targeting the editor before it runs does not
        // redirect the write.
        write = [object = object, property = property, v] {
            terrainscript::objectmgr()->set_float_property(object, property, v);
            return set_line(object, property, terrainscript::literal(v));
        };
    } else if (kind == int_kind) {
        const std::int32_t v = slider->value();
        write = [object = object, property = property, v] {
            terrainscript::objectmgr()->set_int_property(object, property, v);
            return set_line(object, property, terrainscript::literal(v));
        };
    } else {
        return;
    }
    // The row and the list are held by plain pointer and must still exist when the repaint runs.
    scripts.write(std::move(write), [item = edited_item, list = list_view] {
        if (item && list)
            list->viewport()->update(list->visualItemRect(item));
    });
}

void sliderWin::changeEvent(QEvent *e)
{
    propertyEditWin::changeEvent(e);
    // The event comes on losing activation too; only gaining it reloads, which picks up changes
    // made while another window was active.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        slider->setFocus();
        loadValue();
    }
}

// Enter anywhere in the editor presses its default button, "set"; in the text
// field it commits the text first.
void sliderWin::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        set_button->click();
        return;
    }
    propertyEditWin::keyPressEvent(e);
}

void sliderWin::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(92, 92, 92));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so the
    // rectangle is shrunk to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace v_toolbar
