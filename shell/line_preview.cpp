/*
 * Shows a command line with its refusal and ties the OK button to it. The constructor wires the
 * buttons to the dialog it is given; afterwards that dialog calls showLine() whenever its options
 * change, and an empty refusal is what enables the button.
 */
#include "shell/line_preview.h"

#include <QFontDatabase>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace v_gui
{

linePreview::linePreview(QDialog &panel, const char *go_on)
{
    shown_line = new QLabel;
    shown_line->setWordWrap(true);
    shown_line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown_line->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    refusal_label = new QLabel;
    refusal_label->setWordWrap(true);
    refusal_label->setStyleSheet("color: #b00020");
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(go_on);
    connect(buttons, &QDialogButtonBox::accepted, &panel, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &panel, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shown_line);
    layout->addWidget(refusal_label);
    layout->addWidget(buttons);
}

void linePreview::showLine(const std::string &line, const std::string &refusal)
{
    shown_line->setText(QString::fromStdString(line));
    refusal_label->setText(QString::fromStdString(refusal));
    refusal_label->setVisible(!refusal.empty());
    buttons->button(QDialogButtonBox::Ok)->setEnabled(refusal.empty());
    // A panel grows for its widest widgets, not for wrapped lines: it is made
    // tall enough for them, so that none is cut off.
    QWidget *panel = window();
    if (QLayout *layout = panel->layout(); layout && panel->isVisible()) {
        // The height is worked out for the present width, so wrapped text counts in full. The
        // panel only grows: a shorter line later leaves it as tall as it was, which also keeps a
        // larger size the user has dragged it to.
        const int needed = layout->totalHeightForWidth(panel->width());
        if (needed > panel->height())
            panel->resize(panel->width(), needed);
    }
}

} // namespace v_gui
