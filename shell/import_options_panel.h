#pragma once

#include <string>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>

#include "shell/line_preview.h"

namespace v_gui
{

// File → Import…, once a 16-bit file is chosen: the range its 0...65535 map
// onto, the lowest and highest heights its export named, as the import line's
// "range LO,HI". Import stays disabled while the range is refused.
class importOptionsPanel : public QDialog
{
  public:
    explicit importOptionsPanel(QWidget *parent = nullptr);

    void setFile(const std::string &path);
    const std::string &file() const { return path_; }

    // `import "PATH"`, with `range LO,HI` when a range is asked for.
    std::string line() const;
    // Why the range is refused, in one line, or empty.
    std::string refusal() const;

    QCheckBox *range_check;
    QLineEdit *lowest, *highest;
    linePreview *preview;
    // The preview's.
    QDialogButtonBox *buttons;

  private:
    std::string range_text() const;
    void showLine();

    std::string path_;
};

} // namespace v_gui
