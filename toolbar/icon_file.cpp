/*
 * Tries the path as given first, and the data folders only if that yields no image and the path is
 * relative.
 */
#include "toolbar/icon_file.h"

#include <filesystem>

#include <QtGlobal>

#include "platform/data_dir.h"

namespace v_toolbar
{

QImage load_icon(const std::string &relative_path)
{
    QImage icon(QString::fromStdString(relative_path));
    if (icon.isNull() && std::filesystem::path(relative_path).is_relative()) {
        // Normalising drops the leading "./", so "./images/a.png" is looked up as "images/a.png".
        const std::filesystem::path shared =
            platform::find_data_file(std::filesystem::path(relative_path).lexically_normal());
        if (!shared.empty())
            icon.load(QString::fromStdString(shared.string()));
    }
    if (icon.isNull())
        qWarning("vellacor: cannot read the palette icon %s", relative_path.c_str());
    return icon;
}

} // namespace v_toolbar
