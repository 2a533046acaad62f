/*
 * Adds the menu entry that shows and hides the tool palette, and builds the read-only window
 * listing the objects' properties. The entry looks the palette up afresh on each use and does
 * nothing while there is none. The window gathers its text in a task on the script thread and
 * posts the finished string back, because Qt widgets may be touched only on the GUI thread.
 */
#include "shell/tool_windows.h"

#include <QFontDatabase>
#include <QScreen>
#include <QVBoxLayout>

#include "script/object_manager.h"
#include "view/widget/toolbox.h"

namespace v_gui
{

namespace
{

// Beside the editor where the screen has room, else over its top right corner.
void place_beside(QWidget &palette, const QWidget &editor)
{
    const QRect frame = editor.frameGeometry();
    const QRect screen = editor.screen() ? editor.screen()->availableGeometry() : frame;
    // A palette 300 wide beside an editor whose right edge is 1900 would reach 2208; on a screen
    // ending at 1919 it starts at 1900 - 300 - 24 = 1576 instead.
    QPoint at = frame.topRight() + QPoint(8, 0);
    if (at.x() + palette.frameGeometry().width() > screen.right())
        at = QPoint(frame.right() - palette.frameGeometry().width() - 24, frame.top() + 80);
    palette.move(at);
}

} // namespace

QAction *add_tool_palette_action(QMenu &menu, QWidget &editor)
{
    QAction *action = menu.addAction("Tool &Palette");
    action->setCheckable(true);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    action->setShortcutContext(Qt::ApplicationShortcut);
    // A right click in the palette hides it too: the mark follows it.
    QObject::connect(&menu, &QMenu::aboutToShow, action, [action] {
        const QWidget *palette = toolbox();
        action->setChecked(palette && palette->isVisible());
    });
    // With the editor as context the connection ends when the editor does, so the captured
    // reference is not used after that. `placed` lives in the closure: later showings leave the
    // palette where the user moved it.
    QObject::connect(action, &QAction::triggered, &editor, [&editor, placed = false]() mutable {
        QWidget *palette = toolbox();
        if (!palette)
            return;
        // Visibility decides, not the check mark, which is matched to the palette only when the
        // menu opens.
        if (palette->isVisible()) {
            palette->hide();
            return;
        }
        if (!placed)
            place_beside(*palette, editor);
        placed = true;
        palette->show();
        palette->raise();
    });
    return action;
}

tools_help::tools_help(QWidget &editor, script_thread &scripts, const terrainscript::list_op &list)
    : QDialog(&editor), scripts(scripts), list(list)
{
    setObjectName("tools-help");
    setWindowTitle("Tools");
    text = new QPlainTextEdit(this);
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    resize(640, 720);
}

void tools_help::refreshAndShow()
{
    scripts.post_task([this] {
        std::string shown = "list\n" + terrainscript::list_op::registry_text();
        for (const auto &entry : terrainscript::objectmgr()->objects)
            shown += "\nlist \"" + entry.first + "\"\n" + list.object_text(entry.first);
        gui.post([this, shown] {
            text->setPlainText(QString::fromStdString(shown));
            show();
            raise();
        });
    });
}

} // namespace v_gui
