#pragma once

#include <string>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QWidget>

namespace v_gui
{

// The foot of an options panel: the line it will run, in red why it cannot,
// and its buttons, the one that goes on (named `go_on`) disabled while the
// line is refused.
class linePreview : public QWidget
{
  public:
    linePreview(QDialog &panel, const char *go_on);

    void showLine(const std::string &line, const std::string &refusal);

    QLabel *shown_line, *refusal_label;
    QDialogButtonBox *buttons;
};

} // namespace v_gui
