/*
 * Checks names taken from records, and converts paths and error texts between QString and byte
 * strings.
 */
#include "FileNames.h"

#include <QFile>

namespace filenames {

bool isPlainName(const QString& name)
{
    // Only these two dot names are refused: ".a" and "..." pass.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString cause(const QString& name, const QString& why)
{
    return name + QStringLiteral("：") + why;
}

QString cause(const QString& name, const std::string& why)
{
    return cause(name, QString::fromLocal8Bit(why));
}

} // namespace filenames
