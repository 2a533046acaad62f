#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRect>

#include "toolbar/palette_scripts.h"
#include "toolbar/property_edit_win.h"
#include "toolbar/triangle_slider.h"

namespace v_toolbar
{

// The one editor of the palette's numeric rows: a borderless window with the
// "set" button, the value in property units and a slider in slider units. A
// value set on the slider, or typed and committed with Enter, is written at
// once, on the script thread; "set" only closes the editor.
class sliderWin : public propertyEditWin
{
  public:
    // `frame` has inclusive edges. Created hidden.
    sliderWin(const QRect &frame, paletteScripts &scripts, QWidget *parent = nullptr);

    // Limits and keyboard step of the slider, in slider units.
    void setRange(float min, float max, float step);
    void setFloatifier(float f);

    void updateProperty() override;

    // Puts the edited property's current value on the slider and into the
    // text field. The palette calls this whenever it re-targets and shows the
    // editor; activation calls it too.
    void loadValue() override;

    triangleSlider *slider;
    QLineEdit *text_field;
    QPushButton *set_button;
    float floatifier = 1.0f; // property units per slider unit, for a float property

  protected:
    void changeEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

  private:
    void sliderSet();
    void textCommitted();

    // The slider position for a value in slider units: truncated toward zero
    // and within the slider's range, whatever the value.
    int sliderValueOf(double v) const;

    paletteScripts &scripts;
};

} // namespace v_toolbar
