#pragma once

#include <string>

#include <QImage>

namespace v_toolbar
{

// Loads a palette icon named relative to the current folder, as
// "./images/cf-builder.png". Where the current folder has none, the program's
// data folders serve (the installed share/vellacor/, then the source tree). A
// null image, and a warning on standard error, when no readable file is found.
QImage load_icon(const std::string &relative_path);

} // namespace v_toolbar
