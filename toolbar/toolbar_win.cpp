/*
 * Builds the palette window and turns what happens to its rows into script commands or an open
 * editor. Each tool of the content becomes a top-level row with its properties as children, and
 * the list reports back through selectionChanged and invoked. Selecting a tool unfolds it and
 * makes it current, invoking a tool applies it, and invoking a property opens the shared editor or
 * starts a point request. Commands are only posted here and run on the script thread, so their
 * effects cannot be relied on when execute returns.
 */
#include "toolbar/toolbar_win.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHideEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include "shell/window_placement.h"
#include "toolbar/cmnd_button.h"
#include "toolbar/icon_file.h"
#include "toolbar/palette_content.h"
#include "toolbar/toolbar_item.h"

namespace v_gui
{

namespace
{

v_toolbar::toolbarItem *property_item(const std::string &object, const terraintool::palette_row &p)
{
    switch (p.kind) {
    case terraintool::palette_row::point:
        return new v_toolbar::pointListItem(object, p.property, p.property_y);
    case terraintool::palette_row::float_value:
        return new v_toolbar::floatListItem(object, p.property, p.min, p.max, p.step, p.floatifier);
    case terraintool::palette_row::int_value:
        return new v_toolbar::intListItem(object, p.property, p.min, p.max, p.step);
    }
    // A kind outside the three gives no row, and addChild ignores null. Rows that are made belong
    // to their tool's item once added.
    return nullptr;
}

} // namespace

toolbarWin::toolbarWin(const QRect &frame, const char *title, script_thread &scripts, QWidget *parent)
    : QWidget(parent, Qt::Tool), scripts(scripts)
{
    setObjectName(title);
    setWindowTitle(title);
    setGeometry(frame);

    const auto &content = v_toolbar::palette_content();
    // Kept in the content's order, so that one index finds both a tool and its button when the
    // properties are added below.
    std::vector<cmndButton *> buttons;
    for (const auto &tool : content)
        buttons.push_back(new cmndButton(v_toolbar::load_icon(tool.icon_file), tool.name, tool.label));

    // Inclusive corners make the editor 291 by 26; showEditor chooses the real position later.
    // `this->scripts` is the member wrapper, which the constructor's parameter of the same name
    // hides.
    slider_editor = new v_toolbar::sliderWin(QRect(QPoint(200, 200), QPoint(490, 225)), this->scripts, this);

    list_view = new toolbarView(*this, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_view);
    apply_button = new QPushButton("Apply", this);
    apply_button->setObjectName("apply-button");
    apply_button->setToolTip("Runs the selected tool on the terrain (as a double click on it does)");
    apply_button->setEnabled(false);
    layout->addWidget(apply_button);
    connect(apply_button, &QPushButton::clicked, this, &toolbarWin::applySelected);
    // A selected property row enables the button too, since selectedTool goes up to its tool.
    connect(list_view, &QTreeWidget::itemSelectionChanged, this,
            [this] { apply_button->setEnabled(selectedTool() != nullptr); });

    for (cmndButton *button : buttons)
        list_view->addTopLevelItem(button);
    for (cmndButton *button : buttons)
        button->setExpanded(false);
    // Float and point rows already read their values from the object manager while being
    // constructed here.
    for (std::size_t i = 0; i < content.size(); ++i)
        for (const auto &p : content[i].properties)
            buttons[i]->addChild(property_item(content[i].name, p));
    // Only ever widens: a frame that is already wide enough keeps its width.
    resize(std::max(width(), widestRow()), height());
}

// A property row's value starts 105 pixels after its bullet column, one
// indentation in: the palette is wide enough for a point of four-digit
// coordinates beside its scroll bar.
int toolbarWin::widestRow() const
{
    const QFontMetrics metrics(list_view->font());
    // Two indentations lie before a property row, one for the latch and one for its level. With an
    // indentation of 12 and an "f" 3 wide, values start at 24 + 3 + 5 + 105 = 137.
    const int value_start = 2 * list_view->indentation() + metrics.horizontalAdvance("f") + 5 + 105;
    return value_start + metrics.horizontalAdvance(" = 1000.00, 1000.00") + metrics.averageCharWidth() +
           list_view->verticalScrollBar()->sizeHint().width() + 2 * list_view->frameWidth();
}

void toolbarWin::Hide()
{
    hide();
}

void toolbarWin::hideEvent(QHideEvent *e)
{
    // The editor is a window of its own. Doing this in the event covers every way of hiding the
    // palette, its close button included, and not just Hide().
    slider_editor->hide();
    QWidget::hideEvent(e);
}

void toolbarWin::execute(std::string line, std::string object)
{
    scripts.execute(std::move(line), std::move(object));
}

cmndButton *toolbarWin::selectedTool() const
{
    const QList<QTreeWidgetItem *> selected = list_view->selectedItems();
    if (selected.isEmpty())
        return nullptr;
    QTreeWidgetItem *row = selected.front();
    // The tree is two levels deep: a row with a parent is a property and stands for its tool, and
    // a row without one is the tool itself.
    return dynamic_cast<cmndButton *>(row->parent() ? row->parent() : row);
}

void toolbarWin::applySelected()
{
    // Passing the tool's name makes it current first if the console has switched to another object
    // since it was selected.
    if (cmndButton *tool = selectedTool())
        execute("apply", tool->name);
    v_toolbar::give_console_focus();
}

void toolbarWin::selectionChanged(paletteRow *row)
{
    // Property rows stop here, so selecting one neither folds tools nor posts a command.
    auto *button = dynamic_cast<cmndButton *>(row);
    if (!button)
        return;
    for (int i = 0; i < list_view->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *tool = list_view->topLevelItem(i); tool != button)
            tool->setExpanded(false);
    button->setExpanded(true);
    // No object is passed, because the line itself does the selecting.
    execute("use \"" + button->name + "\"");
}

void toolbarWin::invoked(paletteRow *row)
{
    auto *item = dynamic_cast<v_toolbar::toolbarItem *>(row);
    if (!item) {
        // A tool row applies its own tool; a double click where there is no
        // row applies the current object.
        auto *tool = dynamic_cast<cmndButton *>(row);
        execute("apply", tool ? tool->name : std::string());
        v_toolbar::give_console_focus();
        return;
    }
    if (v_toolbar::propertyEditWin *editor = item->invokeEditor(*this)) {
        // The row's object is made current because the editor's writes appear in the console only
        // while it is.
        scripts.select(item->object);
        showEditor(editor, item);
    } else {
        Hide();
        v_toolbar::give_console_focus();
    }
}

// Beside the palette at the row's height, so that it covers no row; on the
// left when the screen has no room on the right.
void toolbarWin::showEditor(v_toolbar::propertyEditWin *editor, v_toolbar::toolbarItem *item)
{
    const QRect r = list_view->visualItemRect(item);
    editor->edited_item = item;
    editor->list_view = list_view;
    const QRect palette = frameGeometry();
    const int top = list_view->viewport()->mapToGlobal(r.topLeft()).y();
    const QRect screen_area = screen()->availableGeometry();
    // QRect's right edge is inclusive, hence the + 1 on both sides. A palette from 300 to 550 with
    // an editor 291 wide needs 842 pixels; if the screen ends at 800, that exceeds 801 and the
    // editor goes left, to 300 - 291 = 9.
    const bool room_on_right = palette.right() + 1 + editor->frameGeometry().width() <= screen_area.right() + 1;
    editor->move(room_on_right ? palette.right() + 1 : palette.left() - editor->frameGeometry().width(), top);
    v_gui::keep_on_screen(*editor);
    editor->show();
    editor->raise();
    editor->activateWindow();
    // Activation loads the value too, but an editor that is already active is
    // not activated again when it is re-targeted.
    editor->loadValue();
}

toolbarWin *create_tool_palette(script_thread &scripts, QWidget *editor)
{
    // The inclusive corners give 251 by 201 pixels before the constructor widens the window to fit
    // its rows. A non-null `editor` owns the palette as its Qt parent.
    return new toolbarWin(QRect(QPoint(0, 0), QPoint(250, 200)), "tools", scripts, editor);
}

} // namespace v_gui
