#pragma once

#include <QSlider>

namespace v_toolbar
{

// A horizontal slider drawn as a coloured bar with hash marks below it and a
// triangular thumb. It reports a value only when the user has set one: on
// release after a drag, on a click, or on a key.
class triangleSlider : public QSlider
{
  public:
    static constexpr int hash_marks = 15;

    explicit triangleSlider(QWidget *parent = nullptr);

    // Moves the thumb without reporting a value.
    void showValue(int v);

  protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
};

} // namespace v_toolbar
