#pragma once

#include <QTreeWidget>

#include "toolbar/palette_row.h"

namespace v_gui
{

class toolbarWin;

// The palette's outline list: tool rows at the top level, their property rows
// under them, each row drawn by itself. A right click anywhere in it sends the
// palette away; a double click or Enter invokes a row.
class toolbarView : public QTreeWidget
{
  public:
    toolbarView(toolbarWin &palette, QWidget *parent);

    paletteRow *rowAt(const QModelIndex &index) const;

  protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;

  private:
    toolbarWin &palette;
    // The row under the first click of a double click: selecting a tool folds
    // others, which may move another row under the pointer before the second.
    paletteRow *clicked_row = nullptr;
    bool clicked_on_latch = false;
};

} // namespace v_gui
