#pragma once

#include <cstdint>
#include <string>

#include <QPointF>

#include "toolbar/palette_row.h"

namespace v_gui
{
class toolbarWin;
}

namespace v_toolbar
{

class propertyEditWin;
class sliderWin;

// A palette row showing one property of a tool (a pair for a point) with its
// live value: the value is read again through the object manager at every
// draw. Invoking the row opens its editor.
class toolbarItem : public v_gui::paletteRow
{
  public:
    toolbarItem(std::string object, std::string property);

    // Draws bullet, name and " = " value; inverted while selected.
    void DrawItem(QPainter &owner, const QRect &frame) override;
    int rowHeight(const QFontMetrics &owner_font) const override;

    // The editor for the palette to place under the row and show, or null when
    // the row has started a request of its own (a point), upon which the
    // palette hides.
    virtual propertyEditWin *invokeEditor(v_gui::toolbarWin &palette) = 0;

    // The name and the value as the row shows them, from the last read.
    virtual std::string nameText() const;
    virtual std::string valueText() const = 0;

    std::string property; // for a point, the x property
    std::string object;

  protected:
    virtual void readValue() = 0;
    virtual void drawBullet(QPainter &owner, const QRect &column, QPointF centre) const = 0;
};

// A number edited in the slider editor; limits and step in slider units.
class numericListItem : public toolbarItem
{
  public:
    numericListItem(std::string object, std::string property, std::int32_t min, std::int32_t max, std::int32_t step);

    std::int32_t min;
    std::int32_t max;
    std::int32_t step;

  protected:
    // The palette's slider editor, set to this row's range and names.
    sliderWin *editorFor(v_gui::toolbarWin &palette, std::uint8_t kind) const;
};

class floatListItem : public numericListItem
{
  public:
    // Property value = floatifier × slider value.
    floatListItem(std::string object, std::string property, std::int32_t min, std::int32_t max, std::int32_t step,
                  float floatifier);

    propertyEditWin *invokeEditor(v_gui::toolbarWin &palette) override;
    std::string valueText() const override;

    float value = 0.0f;
    float floatifier;

  protected:
    void readValue() override;
    void drawBullet(QPainter &owner, const QRect &column, QPointF centre) const override;
};

class intListItem : public numericListItem
{
  public:
    intListItem(std::string object, std::string property, std::int32_t min, std::int32_t max, std::int32_t step);

    propertyEditWin *invokeEditor(v_gui::toolbarWin &palette) override;
    std::string valueText() const override;

    std::int32_t value = 0; // not read until the first draw

  protected:
    void readValue() override;
    void drawBullet(QPainter &owner, const QRect &column, QPointF centre) const override;
};

// Two float properties set together by a click on the terrain.
class pointListItem : public toolbarItem
{
  public:
    pointListItem(std::string object, std::string property_x, std::string property_y);

    propertyEditWin *invokeEditor(v_gui::toolbarWin &palette) override;

    QPointF point;
    std::string property_y;

    std::string nameText() const override;
    std::string valueText() const override;

  protected:
    void readValue() override;
    void drawBullet(QPainter &owner, const QRect &column, QPointF centre) const override;
};

} // namespace v_toolbar
