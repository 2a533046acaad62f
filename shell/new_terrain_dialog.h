#pragma once

#include <QComboBox>
#include <QDialog>

#include "workspace/terrain_size.h"

namespace v_gui
{

// File → New Terrain…: the new terrain's width and height, each a power of
// two from the smallest side to the largest.
class new_terrain_dialog : public QDialog
{
    Q_OBJECT

  public:
    explicit new_terrain_dialog(QWidget *parent);

    // Shows the dialog with `current` chosen.
    void ask(terrain_size current);
    terrain_size size() const;

  signals:
    void sizeChosen(v_gui::terrain_size size);

  private:
    QComboBox *width_;
    QComboBox *height_;
};

} // namespace v_gui
