#pragma once

#include <string>

#include <QImage>

#include "toolbar/palette_row.h"

namespace v_gui
{

// A tool's row in the palette: its icon in a red frame and its label on a
// raised face, pressed while the row is selected.
class cmndButton : public paletteRow
{
  public:
    static constexpr int height = 18;

    // A null icon draws the row without one.
    cmndButton(QImage icon, std::string name, std::string label);

    void DrawItem(QPainter &owner, const QRect &frame) override;
    int rowHeight(const QFontMetrics &) const override { return height; }

    QImage icon;
    std::string name;  // the script object, as "use" names it
    std::string label; // the text on the row
};

} // namespace v_gui
