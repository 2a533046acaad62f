/*
 * Offers two lists of sides and reports the chosen pair by signal. ask() preselects the current
 * size and opens the dialog without waiting; the answer comes later through sizeChosen, and Cancel
 * sends nothing.
 */
#include "shell/new_terrain_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>

namespace v_gui
{

namespace
{

QComboBox *side_choice(QWidget *parent, const char *name)
{
    auto *choice = new QComboBox(parent);
    choice->setObjectName(name);
    // Each side is also stored as the item's data, which choose() searches and size() reads back,
    // so the shown text is never parsed.
    for (std::uint32_t side = terrain_size::smallest_side; side <= terrain_size::largest_side; side *= 2)
        choice->addItem(QString::number(side), side);
    return choice;
}

void choose(QComboBox &choice, std::uint32_t side)
{
    // A side that is not in the list gives -1 and leaves the previous choice standing.
    const int at = choice.findData(side);
    if (at >= 0)
        choice.setCurrentIndex(at);
}

} // namespace

new_terrain_dialog::new_terrain_dialog(QWidget *parent)
    : QDialog(parent), width_(side_choice(this, "width")), height_(side_choice(this, "height"))
{
    setWindowTitle("New Terrain");
    auto *form = new QFormLayout(this);
    form->addRow("&Width:", width_);
    form->addRow("&Height:", height_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(this, &QDialog::accepted, this, [this] { emit sizeChosen(size()); });
}

void new_terrain_dialog::ask(terrain_size current)
{
    choose(*width_, current.width);
    choose(*height_, current.height);
    open();
}

terrain_size new_terrain_dialog::size() const
{
    return {width_->currentData().toUInt(), height_->currentData().toUInt()};
}

} // namespace v_gui
