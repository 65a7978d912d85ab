/*
 * Makes hidden working names, writes new files under them and clears away those left behind.
 * writeNew() takes its names from pathFor(), and removeLeftovers() picks files by the pattern in
 * isLeftover(). That pattern and the format in pathFor() must change together, or leftovers would
 * no longer be recognised.
 */
#include "TemporaryNames.h"

#include "DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace temporarynames {

QString pathFor(const QDir& dir, const QString& name, const QString& kind)
{
    for (int n = 0;; ++n) {
        const QString candidate = QStringLiteral(".%1.%2.%3").arg(name).arg(n).arg(kind);
        // A stale journal rules a name out too, as SQLite could apply it to the new file.
        if (!dir.exists(candidate) && !dir.exists(candidate + QStringLiteral("-journal")))
            return dir.filePath(candidate);
    }
}

QString writeNew(const QDir& dir, const QString& name, const QByteArray& bytes, QString& error)
{
    for (;;) {
        const QString path = pathFor(dir, name, QStringLiteral("part"));
        std::string why;
        if (durable::writeNew(QFile::encodeName(path).toStdString(), bytes.toStdString(), why))
            return path;
        // If the path exists, the name was taken and the loop tries another; if not, the write
        // itself failed and retrying would not help.
        if (!QFileInfo::exists(path)) {
            error = QString::fromLocal8Bit(why);
            return {};
        }
    }
}

bool isLeftover(const QString& fileName)
{
    static const QRegularExpression ours(QStringLiteral("^\\..+\\.\\d+\\.(part|old)(-journal)?$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    return ours.match(fileName).hasMatch();
}

bool removeLeftovers(const QString& folder, QString& error)
{
    const QDir dir(folder);
    bool ok = true;
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        std::string why;
        // Removal comes before the test of ok, so later files are still removed after a failure
        // while the first error is kept.
        if (isLeftover(name) &&
            !durable::remove(QFile::encodeName(dir.filePath(name)).toStdString(), why) && ok) {
            error = name + QStringLiteral("：") + QString::fromLocal8Bit(why);
            ok = false;
        }
    }
    return ok;
}

} // namespace temporarynames
