#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPlainTextEdit>

#include "script/list_op.h"
#include "shell/script_thread.h"
#include "view/widget/gui_queue.h"

namespace v_gui
{

// Adds View → Tool Palette to `menu`: shows the palette published with
// inittoolbox, or hides it when it shows. Its key works in every window of
// the editor, the palette's own included.
QAction *add_tool_palette_action(QMenu &menu, QWidget &editor);

// Help → Tools: every object with its properties, as list shows them, read
// on the script thread so that no run changes a value while it is read.
class tools_help : public QDialog
{
  public:
    tools_help(QWidget &editor, script_thread &scripts, const terrainscript::list_op &list);

    // Reads the values afresh and shows the window.
    void refreshAndShow();

    QPlainTextEdit *text;

  private:
    script_thread &scripts;
    const terrainscript::list_op &list;
    gui_queue gui;
};

} // namespace v_gui
