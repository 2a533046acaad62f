/*
 * Stores the recent list and the last folder in the user's settings and builds window titles. Each
 * call opens the settings anew, so no state is kept here.
 */
#include "shell/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace v_gui
{

namespace
{

constexpr const char *recent_key = "recent-files";
constexpr const char *folder_key = "last-folder";

QSettings settings()
{
    return QSettings("vellacor", "vellacor");
}

} // namespace

QStringList recent_files()
{
    return settings().value(recent_key).toStringList().mid(0, recent_files_kept);
}

void add_recent_file(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = recent_files();
    // Removing first keeps a file from appearing twice: with a, b, c stored, using c again gives
    // c, a, b. The absolute path lets a relative name match its full one.
    files.removeAll(absolute);
    files.prepend(absolute);
    settings().setValue(recent_key, files.mid(0, recent_files_kept));
}

QString last_folder()
{
    return settings().value(folder_key).toString();
}

void remember_folder_of(const QString &file)
{
    settings().setValue(folder_key, QFileInfo(file).absolutePath());
}

QString window_title(const std::string &file, bool modified)
{
    const QString name = QFileInfo(QString::fromStdString(file)).fileName();
    return (modified ? "*" : "") + (name.isEmpty() ? QString("vellacor") : name + " — vellacor");
}

} // namespace v_gui
