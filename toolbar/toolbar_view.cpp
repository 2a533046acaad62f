/*
 * Shows the palette's rows as an outline and turns mouse and key input into calls on the palette.
 * The delegate looks up the row behind an index and lets it measure and paint itself. A left press
 * records the row under the pointer and whether the latch was hit; release and double click rely
 * on that record instead of looking again. Items are cast to paletteRow unchecked, so nothing else
 * may be added to the list.
 */
#include "toolbar/toolbar_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOption>
#include <QStyledItemDelegate>

#include "toolbar/cmnd_button.h"
#include "toolbar/toolbar_win.h"

namespace v_gui
{

namespace
{

// Hands each row its frame to draw itself in, with the list's font.
class rowPainter : public QStyledItemDelegate
{
  public:
    explicit rowPainter(toolbarView &list) : QStyledItemDelegate(&list), list(list) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paletteRow *row = list.rowAt(index);
        if (!row)
            return;
        painter->save();
        painter->setFont(option.font);
        // Rows draw their texts without a width limit; the clip keeps a long one inside its own
        // frame.
        painter->setClipRect(option.rect);
        row->DrawItem(*painter, option.rect);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        paletteRow *row = list.rowAt(index);
        // rowHeight measures from edge to edge, one less than the pixels covered: a property row
        // in a font 13 high returns 14 and takes 15.
        const int height = row ? row->rowHeight(option.fontMetrics) + 1 : option.fontMetrics.height();
        return QSize(option.rect.width(), height);
    }

  private:
    toolbarView &list;
};

} // namespace

toolbarView::toolbarView(toolbarWin &palette, QWidget *parent) : QTreeWidget(parent), palette(palette)
{
    setObjectName("tool-bar list view");
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click invokes the row; Qt's own handling would also fold or unfold the tool.
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    setIndentation(12);
    // The view does not take ownership of its delegate; as a child of the list it is deleted with
    // it.
    setItemDelegate(new rowPainter(*this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The rows' texts are laid out for a small font: values start 105 pixels
    // after the bullet.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Clearing the selection also emits the signal, and then there is no row to report.
        const QList<QTreeWidgetItem *> selected = selectedItems();
        if (!selected.isEmpty())
            this->palette.selectionChanged(static_cast<paletteRow *>(selected.front()));
    });
}

paletteRow *toolbarView::rowAt(const QModelIndex &index) const
{
    // An index without an item gives null, which callers check.
    return static_cast<paletteRow *>(itemFromIndex(index));
}

// The latch of a tool row on the plain list colour: a selected row marks
// itself, not the space in front of it.
void toolbarView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // Qualified because the member `palette`, the tool window, hides QWidget's colour palette of
    // that name.
    painter->fillRect(rect, QWidget::palette().base());
    if (!model()->hasChildren(index))
        return;
    QStyleOption latch;
    latch.initFrom(this);
    // The latch takes the last indentation step before the row: a rect from 0 to 11 with an
    // indentation of 12 starts it at 0.
    latch.rect = QRect(rect.right() - indentation() + 1, rect.top(), indentation(), rect.height());
    latch.state = QStyle::State_Item | QStyle::State_Children | QStyle::State_Enabled;
    if (isExpanded(index))
        latch.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &latch, painter, this);
}

void toolbarView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton) {
        // Returning before Qt's handler keeps a right click from selecting a row on its way out.
        palette.Hide();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        const QPoint at = e->position().toPoint();
        // Looked up before Qt's handler runs, since that may change the selection, fold other
        // tools and move the rows.
        clicked_row = static_cast<paletteRow *>(itemAt(at));
        // The row's own rectangle starts after the indentation: with a row starting at 12, a press
        // at 5 counts as the latch. Over empty space this is false.
        clicked_on_latch = clicked_row && at.x() < visualItemRect(clicked_row).left();
    }
    QTreeWidget::mousePressEvent(e);
}

void toolbarView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        return;
    QTreeWidget::mouseReleaseEvent(e);
    // A click on a tool selects it, and the keys typed next are the console's.
    if (e->button() == Qt::LeftButton && dynamic_cast<cmndButton *>(clicked_row) && !clicked_on_latch)
        v_toolbar::give_console_focus();
}

void toolbarView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        return;
    // Copied first because Qt's handler can call mousePressEvent again when another row has moved
    // under the pointer, which would overwrite both fields.
    paletteRow *row = clicked_row;
    const bool on_latch = clicked_on_latch;
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && !on_latch)
        palette.invoked(row);
}

void toolbarView::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        const QList<QTreeWidgetItem *> selected = selectedItems();
        // With nothing selected, the null row has the same effect as a double click on empty
        // space.
        palette.invoked(selected.isEmpty() ? nullptr : static_cast<paletteRow *>(selected.front()));
        return;
    }
    QTreeWidget::keyPressEvent(e);
}

} // namespace v_gui
