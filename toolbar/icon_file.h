#pragma once

#include <string>

#include <QImage>

namespace v_toolbar
{

// Loads a palette icon named relative to the current folder, as
// "./images/cf-builder.png". Where the current folder has none, the images
// beside the installed program and those of the source tree it was built from
// serve. A null image when no readable file is found.
QImage load_icon(const std::string &relative_path);

} // namespace v_toolbar
