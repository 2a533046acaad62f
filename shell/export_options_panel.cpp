/*
 * Turns the state of the dialog's widgets into one export command. chosen() reads the widgets into
 * a list of options, and both words() and line() are built from that list, so the words that are
 * parsed and the line that is shown agree on what is switched on. Edits lead through showLine() to
 * line() and refusal(), and from there to the preview. setFile() has to come before the panel is
 * used, because the path's format decides which rows appear and which options count.
 */
#include "shell/export_options_panel.h"

#include <optional>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "terrain/io/exchange_format.h"
#include "terrain/io/export_options.h"
#include "workspace/session_lines.h"

namespace v_gui
{

namespace
{

// The largest export side, and the most tiles either way, as the options take them.
constexpr int largest_export_side = 16385;
constexpr int most_tiles = 1024;

std::string text_of(const QLineEdit *field)
{
    return field->text().trimmed().toStdString();
}

// A check box that turns a field on, side by side.
QWidget *checked_field(QCheckBox *check, QWidget *field)
{
    // The field becomes a child of the row, not of the form: setFile() relies on this when it
    // reaches the base's row through parentWidget(). The row has no parent until a form layout
    // takes it in. Disabling the field here matches the box, which starts unticked and signals
    // only changes.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(check);
    layout->addWidget(field, 1);
    field->setEnabled(false);
    QObject::connect(check, &QCheckBox::toggled, field, &QWidget::setEnabled);
    return row;
}

// The file a map starts with: beside the export, named after it.
QString map_beside(const std::string &path, const char *kind)
{
    // A dot starts an extension only after the last slash: "maps/hill.r16" with kind "normal"
    // gives "maps/hill_normal.png", while "maps.v2/hill" keeps its whole path and gives
    // "maps.v2/hill_normal.png".
    const std::string::size_type slash = path.rfind('/'), dot = path.rfind('.');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return QString::fromStdString((has_extension ? path.substr(0, dot) : path) + "_" + kind + ".png");
}

} // namespace

exportOptionsPanel::exportOptionsPanel(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Export Options");

    samples = new QGroupBox("Samples");
    samples_rows = new QFormLayout(samples);
    size_check = new QCheckBox("N samples on the longer side:");
    size = new QSpinBox;
    size->setRange(2, largest_export_side);
    size->setValue(1025);
    size->setToolTip("2^k + 1 (1025, 2049, 4097) repeats the first row and column at the end;\n"
                     "other sizes (1009, 2017, 4033) resample the wrapping terrain;\n"
                     "the shorter side keeps the terrain's proportions (2048 x 1024 at 1025 gives 1025 x 513)");
    samples_rows->addRow("Export size", checked_field(size_check, size));
    flip_y = new QCheckBox("Rows, and tiles, from the bottom up");
    samples_rows->addRow("Flip Y", flip_y);
    big_endian = new QCheckBox("Most significant byte first (Mac order)");
    samples_rows->addRow("Big-endian", big_endian);

    mesh = new QGroupBox("Mesh");
    mesh_rows = new QFormLayout(mesh);
    xy_scale = new QLineEdit("1");
    xy_scale->setToolTip("Mesh units per sample across and down");
    mesh_rows->addRow("XY scale", xy_scale);
    z_scale = new QLineEdit("1");
    z_scale->setToolTip("Mesh units per unit of height");
    mesh_rows->addRow("Z scale", z_scale);
    base_check = new QCheckBox("Thickness:");
    base = new QLineEdit;
    base->setPlaceholderText("5 % of the height range");
    base->setToolTip("The solid's base below the lowest point, in units of height");
    mesh_rows->addRow("Base", checked_field(base_check, base));
    triangles_check = new QCheckBox("About:");
    triangles = new QLineEdit("100000");
    triangles->setToolTip("Simplify the surface to about this many triangles, keeping its edge");
    mesh_rows->addRow("Triangles", checked_field(triangles_check, triangles));

    maps = new QGroupBox("Maps written beside the export");
    auto *map_rows = new QGridLayout(maps);
    normal_check = new QCheckBox("Normal map");
    normal_file = new QLineEdit;
    directx = new QCheckBox("Green down (DirectX)");
    slope_check = new QCheckBox("Slope map");
    slope_file = new QLineEdit;
    splat_check = new QCheckBox("Splat map");
    splat_file = new QLineEdit;
    splat_file->setToolTip("Grass, rock, snow and sand by height and slope; the weights add to 255");
    int row = 0;
    // directx takes a grid row of its own under the normal map's file, so the rows come out as
    // normal 0, directx 1, slope 2 and splat 3. It is enabled with the normal map's box because
    // chosen() passes it on only with that map.
    for (auto [check, field] :
         {std::pair{normal_check, normal_file}, {slope_check, slope_file}, {splat_check, splat_file}}) {
        map_rows->addWidget(check, row, 0);
        map_rows->addWidget(field, row, 1);
        field->setEnabled(false);
        connect(check, &QCheckBox::toggled, field, &QWidget::setEnabled);
        if (check == normal_check) {
            map_rows->addWidget(directx, ++row, 1);
            directx->setEnabled(false);
            connect(check, &QCheckBox::toggled, directx, &QWidget::setEnabled);
        }
        ++row;
    }

    tiles = new QGroupBox("Tiles");
    auto *tile_row = new QHBoxLayout(tiles);
    tiles_x = new QSpinBox;
    tiles_y = new QSpinBox;
    for (QSpinBox *count : {tiles_x, tiles_y})
        count->setRange(1, most_tiles);
    tile_row->addWidget(tiles_x);
    tile_row->addWidget(new QLabel("across by"));
    tile_row->addWidget(tiles_y);
    tile_row->addWidget(new QLabel("down, written as NAME_x{i}_y{j}; neighbours share their edge"), 1);

    preview = new linePreview(*this, "Export");
    buttons = preview->buttons;

    auto *layout = new QVBoxLayout(this);
    for (QWidget *part : std::initializer_list<QWidget *>{samples, mesh, maps, tiles, preview})
        layout->addWidget(part);

    // Connected last, after the starting values are set and the preview exists, since showLine()
    // writes to the preview.
    for (QCheckBox *check :
         {size_check, flip_y, big_endian, base_check, triangles_check, normal_check, directx, slope_check, splat_check})
        connect(check, &QCheckBox::toggled, this, &exportOptionsPanel::showLine);
    for (QSpinBox *count : {size, tiles_x, tiles_y})
        connect(count, &QSpinBox::valueChanged, this, &exportOptionsPanel::showLine);
    for (QLineEdit *field : {xy_scale, z_scale, base, triangles, normal_file, slope_file, splat_file})
        connect(field, &QLineEdit::textChanged, this, &exportOptionsPanel::showLine);
}

void exportOptionsPanel::setFile(const std::string &path)
{
    path_ = path;
    // An unknown extension leaves format empty. An empty optional equals no format, so the
    // comparisons below are then false and the big-endian, mesh and base parts stay hidden.
    const auto format = terrainutil::exchange_format_of(path);
    const bool is_mesh = format && terrainutil::is_mesh(*format);
    // Hiding a row leaves its box as it was, so a tick made for one file survives a change to
    // another format. chosen() therefore tests the format again.
    samples_rows->setRowVisible(big_endian, format == terrainutil::exchange_format::r16);
    mesh->setVisible(is_mesh);
    mesh_rows->setRowVisible(base->parentWidget(), format == terrainutil::exchange_format::stl);
    // Names typed for an earlier file are replaced here. Each text that changes already calls
    // showLine(), which is why path_ is set first.
    normal_file->setText(map_beside(path, "normal"));
    slope_file->setText(map_beside(path, "slope"));
    splat_file->setText(map_beside(path, "splat"));
    setWindowTitle(QString("Export Options: ") + QString::fromStdString(path.substr(path.rfind('/') + 1)));
    // Still needed when no field changed: going from hill.r16 to hill.stl gives the same three map
    // names, so no textChanged signal comes.
    showLine();
    adjustSize();
}

std::vector<exportOptionsPanel::option> exportOptionsPanel::chosen() const
{
    const auto format = terrainutil::exchange_format_of(path_);
    const bool is_mesh = format && terrainutil::is_mesh(*format);
    std::vector<option> options;
    if (size_check->isChecked())
        options.push_back({"export-size", std::to_string(size->value())});
    if (flip_y->isChecked())
        options.push_back({"flip-y", ""});
    if (big_endian->isChecked() && format == terrainutil::exchange_format::r16)
        options.push_back({"big-endian", ""});
    if (is_mesh) {
        // The defaults go without saying.
        if (text_of(xy_scale) != "1")
            options.push_back({"xy-scale", text_of(xy_scale)});
        // The scales are compared as text, so "1.0" is not taken for the default and is passed on.
        if (text_of(z_scale) != "1")
            options.push_back({"z-scale", text_of(z_scale)});
        if (base_check->isChecked() && format == terrainutil::exchange_format::stl)
            options.push_back({"base", text_of(base)});
        if (triangles_check->isChecked())
            options.push_back({"triangles", text_of(triangles)});
    }
    // directx is added only along with the normal map: disabling its box does not untick it.
    if (normal_check->isChecked()) {
        options.push_back({"normal-map", text_of(normal_file), true});
        if (directx->isChecked())
            options.push_back({"directx", ""});
    }
    if (slope_check->isChecked())
        options.push_back({"slope-map", text_of(slope_file), true});
    if (splat_check->isChecked())
        options.push_back({"splat-map", text_of(splat_file), true});
    // One count above 1 is enough: 4 and 1 give "4x1", while 1 and 1 leave the option out.
    if (tiles_x->value() > 1 || tiles_y->value() > 1)
        options.push_back({"tiles", std::to_string(tiles_x->value()) + "x" + std::to_string(tiles_y->value())});
    return options;
}

std::vector<std::string> exportOptionsPanel::words() const
{
    std::vector<std::string> words;
    for (const option &o : chosen()) {
        words.push_back(o.name);
        // A switch such as flip-y has no value and gives one word. A file option gives two even
        // when its name is empty, which keeps the next option's name out of the file's place.
        if (!o.value.empty() || o.names_file)
            words.push_back(o.value);
    }
    return words;
}

std::string exportOptionsPanel::line() const
{
    // Appended a piece at a time: a literal plus a temporary sets off GCC 12's
    // false -Wrestrict at -O3.
    std::string line = "export ";
    line += quoted_path(path_).value_or("");
    // With hill.r16, a size of 1025 and 2 by 2 tiles, the finished line is: export "hill.r16"
    // export-size 1025 tiles 2x2.
    for (const option &o : chosen()) {
        line += ' ';
        line += o.name;
        if (o.names_file) {
            line += ' ';
            line += quoted_path(o.value).value_or("");
        } else if (!o.value.empty()) {
            line += ' ';
            line += o.value;
        }
    }
    return line;
}

std::string exportOptionsPanel::refusal() const
{
    if (!terrainutil::exchange_format_of(path_))
        return "cannot export " + path_ + ": " + terrainutil::unknown_format;
    // The export's own path comes first, so it is reported before a map's.
    std::vector<std::string> named{path_};
    for (const option &o : chosen())
        if (o.names_file)
            named.push_back(o.value);
    for (const std::string &file : named)
        if (!quoted_path(file))
            return unquotable_text(file);
    terrainutil::export_options options;
    std::string error;
    // The options are checked against the file only once they parse; the check's text then becomes
    // the result, empty when it finds nothing.
    if (terrainutil::parse_export_options(words(), options, error, ""))
        error = terrainutil::check_export_options(options, path_, "");
    return error;
}

void exportOptionsPanel::showLine()
{
    preview->showLine(line(), refusal());
}

} // namespace v_gui
