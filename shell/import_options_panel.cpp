/*
 * Builds an import line from a path and an optional height range. range_text() joins the two
 * fields, and both the shown line and the parser's check use it, so they see the same text. Every
 * edit goes through showLine(), which needs the path that setFile() stores.
 */
#include "shell/import_options_panel.h"

#include <QFormLayout>
#include <QVBoxLayout>

#include "terrain/io/export_options.h"
#include "workspace/session_lines.h"

namespace v_gui
{

importOptionsPanel::importOptionsPanel(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Import Options");
    // Room for a path and the refusal of a range on a line or two.
    setMinimumWidth(fontMetrics().averageCharWidth() * 72);
    range_check = new QCheckBox("Map 0…65535 onto the heights the export named");
    // The fields start from the default values of import_range, so ticking the box gives a range
    // to edit at once.
    const terrainutil::import_range defaults;
    lowest = new QLineEdit(QString::number(defaults.lowest));
    highest = new QLineEdit(QString::number(defaults.highest));
    auto *rows = new QFormLayout;
    rows->addRow(range_check);
    rows->addRow("Lowest", lowest);
    rows->addRow("Highest", highest);
    preview = new linePreview(*this, "Import");
    buttons = preview->buttons;
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(preview);

    for (QLineEdit *field : {lowest, highest}) {
        field->setEnabled(false);
        connect(range_check, &QCheckBox::toggled, field, &QWidget::setEnabled);
        connect(field, &QLineEdit::textChanged, this, &importOptionsPanel::showLine);
    }
    connect(range_check, &QCheckBox::toggled, this, &importOptionsPanel::showLine);
}

void importOptionsPanel::setFile(const std::string &path)
{
    path_ = path;
    setWindowTitle(QString("Import Options: ") + QString::fromStdString(path.substr(path.rfind('/') + 1)));
    showLine();
}

std::string importOptionsPanel::range_text() const
{
    return lowest->text().trimmed().toStdString() + "," + highest->text().trimmed().toStdString();
}

std::string importOptionsPanel::line() const
{
    std::string line = "import " + quoted_path(path_).value_or("");
    if (range_check->isChecked())
        line += " range " + range_text();
    return line;
}

std::string importOptionsPanel::refusal() const
{
    // The path is tested before the range, because line() puts an empty text in place of a path
    // that cannot be quoted.
    if (!quoted_path(path_))
        return unquotable_text(path_);
    terrainutil::import_range range;
    std::string error;
    // The parsed range is dropped: only the error text matters here, and it stays empty when the
    // box is unticked.
    if (range_check->isChecked())
        terrainutil::parse_import_range(range_text(), range, error, "range");
    return error;
}

void importOptionsPanel::showLine()
{
    preview->showLine(line(), refusal());
}

} // namespace v_gui
