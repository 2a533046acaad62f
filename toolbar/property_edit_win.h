#pragma once

#include <cstdint>
#include <string>

#include <QTreeWidget>
#include <QWidget>

namespace v_toolbar
{

class toolbarItem;

// A window that edits one numeric property of one script object on behalf of
// a palette row.
class propertyEditWin : public QWidget
{
  public:
    static constexpr std::uint8_t float_kind = 2;
    static constexpr std::uint8_t int_kind = 3;

    using QWidget::QWidget;

    // Writes the edited value and redraws the row.
    virtual void updateProperty() = 0;
    // Shows the edited property's current value.
    virtual void loadValue() = 0;

    toolbarItem *edited_item = nullptr; // set by the palette before showing
    QTreeWidget *list_view = nullptr;   // the list that holds edited_item
    std::string property;
    std::string object;
    std::uint8_t kind = float_kind;
};

} // namespace v_toolbar
