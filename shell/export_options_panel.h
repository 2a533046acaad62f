#pragma once

#include <string>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>

#include "shell/line_preview.h"

namespace v_gui
{

// File → Export…, once the file is chosen: the options that apply to its
// format, as the export line's words (vellacor-cli's options without the
// "--"). It shows the line it will run and, read by the export command's own
// parser, why the options cannot go with the file; Export stays disabled then.
class exportOptionsPanel : public QDialog
{
  public:
    explicit exportOptionsPanel(QWidget *parent = nullptr);

    // Shows the options for an export to `path`, by its extension; the maps'
    // files start beside it.
    void setFile(const std::string &path);
    const std::string &file() const { return path_; }

    // The options chosen that apply, as words: names, values, file names
    // without quotation marks.
    std::vector<std::string> words() const;
    // `export "PATH" ...`: the line that exports with them.
    std::string line() const;
    // Why the options cannot go with the file, in one line, or empty.
    std::string refusal() const;

    QGroupBox *samples, *mesh, *maps, *tiles;
    QSpinBox *size;
    QCheckBox *size_check, *flip_y, *big_endian;
    QLineEdit *xy_scale, *z_scale, *base, *triangles;
    QCheckBox *base_check, *triangles_check;
    QCheckBox *normal_check, *directx, *slope_check, *splat_check;
    QLineEdit *normal_file, *slope_file, *splat_file;
    QSpinBox *tiles_x, *tiles_y;
    linePreview *preview;
    // The preview's.
    QDialogButtonBox *buttons;

  private:
    struct option {
        std::string name, value;
        bool names_file = false;
    };
    std::vector<option> chosen() const;
    // Shows the line and the refusal for the options as they now are.
    void showLine();

    QFormLayout *samples_rows, *mesh_rows;
    std::string path_;
};

} // namespace v_gui
