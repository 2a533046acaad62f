#pragma once

#include <string>

#include <QString>
#include <QStringList>

namespace v_gui
{

// What the editor remembers of the files it used, in its settings.
inline constexpr int recent_files_kept = 8;

// Newest first, at most recent_files_kept.
QStringList recent_files();
// Puts `path` at the front, once.
void add_recent_file(const QString &path);

// The folder of the file last chosen in any file dialog; empty at first.
QString last_folder();
void remember_folder_of(const QString &file);

// "vellacor" for a new terrain, else the file's name before it; a leading
// "*" while the terrain differs from its file.
QString window_title(const std::string &file, bool modified);

} // namespace v_gui
