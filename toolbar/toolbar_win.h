#pragma once

#include <string>

#include <QPushButton>
#include <QRect>
#include <QWidget>

#include "shell/script_thread.h"
#include "toolbar/cmnd_button.h"
#include "toolbar/palette_row.h"
#include "toolbar/palette_scripts.h"
#include "toolbar/slider_win.h"
#include "toolbar/toolbar_view.h"

namespace v_gui
{

// The tool palette "tools": a floating window listing the seven tools with
// their property rows. Selecting a tool makes it the engine's current object
// and unfolds it; invoking a tool applies it; invoking a property opens its
// editor. Everything it does to the engine runs on `scripts`, which must stop
// before the palette goes.
class toolbarWin : public QWidget
{
  public:
    // `frame` has inclusive edges; over `parent`, which it stays above. The
    // property rows read the tools' values, so the tools must exist first.
    toolbarWin(const QRect &frame, const char *title, script_thread &scripts, QWidget *parent = nullptr);

    // Hides the slider editor, if it shows, and the palette.
    void Hide();

    // Runs `line` on the engine, shown in the console as typed; with
    // `object`, on that object, selected first if it is not the current one.
    void execute(std::string line, std::string object = {});

    // Applies the tool of the selected row, selecting it first if need be.
    void applySelected();

    void selectionChanged(paletteRow *row);
    // A null row (a double click or Enter where there is none) applies.
    void invoked(paletteRow *row);

    toolbarView *list_view;
    v_toolbar::sliderWin *slider_editor;
    QPushButton *apply_button;

  protected:
    void hideEvent(QHideEvent *e) override;

  private:
    // The tool of the selected row, a tool row or a property row under one.
    cmndButton *selectedTool() const;
    void showEditor(v_toolbar::propertyEditWin *editor, v_toolbar::toolbarItem *item);
    int widestRow() const;

    v_toolbar::paletteScripts scripts;
};

// Creates the palette "tools" at (0, 0, 250, 200) above the editor window
// `editor`, hidden. Call it once the tools exist.
toolbarWin *create_tool_palette(script_thread &scripts, QWidget *editor);

} // namespace v_gui
