#include "toolbar/icon_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace v_toolbar
{

namespace
{

// The source tree: this file lives in its toolbar/ folder.
QString source_tree()
{
    const QFileInfo here(QString::fromUtf8(__FILE__));
    return here.isAbsolute() ? here.dir().absoluteFilePath("..") : QString();
}

} // namespace

QImage load_icon(const std::string &relative_path)
{
    const QString path = QString::fromStdString(relative_path);
    QStringList candidates{path};
    if (QDir::isRelativePath(path)) {
        const QString program = QCoreApplication::applicationDirPath();
        candidates << program + "/../" + path << program + "/" + path;
        if (const QString tree = source_tree(); !tree.isEmpty())
            candidates << tree + "/" + path;
    }
    for (const QString &candidate : candidates) {
        QImage icon(QDir::cleanPath(candidate));
        if (!icon.isNull())
            return icon;
    }
    return QImage();
}

} // namespace v_toolbar
