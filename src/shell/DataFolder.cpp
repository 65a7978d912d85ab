/*
 * Settles which folder the program works in and fills it with the shipped files it lacks. choose()
 * ranks the given folder, the current one and the user's own; settledFolder() runs parse() and
 * choose() early and answers with an empty string when anything is still open. Of these functions
 * only fillMissing() writes to disk.
 */
#include "DataFolder.h"

#include "BackupSet.h"
#include "CatalogueRestore.h"
#include "DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace datafolder {

namespace {

// The records of a restore and of a backup cut short, in the working folder.
QString restoreRecord()
{
    return QString::fromUtf8(restoring::pendingName);
}

QString backupRecord()
{
    return QString::fromUtf8(backupset::folderName) + QLatin1Char('/') +
           QString::fromUtf8(backupset::pendingName);
}

} // namespace

CommandLine parse(const QStringList& arguments)
{
    CommandLine line;
    for (const QString& argument : arguments) {
        // A lone "-" is taken as a folder's name, not as an option.
        if (argument.startsWith(QLatin1Char('-')) && argument != QLatin1String("-")) {
            line.error = QStringLiteral("unknown option '%1'").arg(argument);
            return line;
        }
        if (!line.folder.isEmpty()) {
            line.error = QStringLiteral("only one folder may be given");
            return line;
        }
        line.folder = argument;
    }
    return line;
}

QString helpText()
{
    return QStringLiteral("Usage: vandrel [DIR]\n"
                          "Vandrel, a reference on home food therapy.\n"
                          "\n"
                          "Works on the catalogues in DIR when it is given; else in the current\n"
                          "directory when it holds data.edb (or a restore or backup cut short);\n"
                          "else in $XDG_DATA_HOME/vandrel (~/.local/share/vandrel), which the\n"
                          "first start fills with the catalogues shipped with the program.\n"
                          "\n"
                          "  -h, --help     show this help and exit\n"
                          "      --version  show the version and exit\n");
}

QString versionText()
{
    // VANDREL_VERSION must be a macro giving a string literal, as it is joined to its neighbours
    // when compiled.
    return QStringLiteral("vandrel (Vandrel) " VANDREL_VERSION "\n");
}

QString choose(const QString& given, const QString& current, const QString& userData)
{
    // Returned unchecked: a given folder wins even when it holds no catalogue or does not exist.
    if (!given.isEmpty())
        return given;
    const QDir dir(current);
    if (QFileInfo(dir.filePath(QStringLiteral("data.edb"))).isFile())
        return current;
    // Only a start there can finish what was cut short.
    for (const QString& record : {restoreRecord(), backupRecord()}) {
        if (QFileInfo::exists(dir.filePath(record)))
            return current;
    }
    return userData;
}

QString settledFolder(const QStringList& arguments, const QString& current, const QString& userData)
{
    for (const QString& argument : arguments) {
        // Stricter than parse(): a lone "-" is turned down here as well.
        if (argument.startsWith(QLatin1Char('-')))
            return {};
    }
    const CommandLine line = parse(arguments);
    if (!line.error.isEmpty())
        return {};
    const QDir dir(choose(line.folder, current, userData));
    // Needed after choose(), which also gives a folder that was merely named, one holding only the
    // record of a restore or backup, or the user's folder before it is filled.
    if (!QFileInfo(dir.filePath(QStringLiteral("data.edb"))).isFile())
        return {};
    for (const QString& waiting :
         {QStringLiteral("data.edb-journal"), restoreRecord(), backupRecord()}) {
        if (QFileInfo::exists(dir.filePath(waiting)))
            return {};
    }
    return dir.absolutePath();
}

QString userDataFolder()
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    QString base = environment.value(QStringLiteral("XDG_DATA_HOME"));
    // An unset variable reads as an empty string, which is not absolute, so it takes the default
    // too.
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/vandrel"));
}

QString shippedFolder(const QString& programFolder)
{
    // A program in /usr/bin gives /usr/share/vandrel/catalogues.
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/vandrel/catalogues"));
}

QString informationFile(const QString& programFolder)
{
    // The order matters: a file beside the program hides the shipped one.
    for (const QString& folder : {programFolder, shippedFolder(programFolder)}) {
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("slxt.ini")));
        if (file.isFile())
            return QDir::cleanPath(file.absoluteFilePath());
    }
    return {};
}

bool fillMissing(const QString& shipped, const QString& folder, QString& error)
{
    const QDir from(shipped);
    const QDir to(folder);
    // Subfolders and hidden files are not listed. A shipped folder that does not exist lists
    // nothing, so the result is then true.
    for (const QString& name : from.entryList(QDir::Files)) {
        const QString target = to.filePath(name);
        if (QFileInfo::exists(target))
            continue;
        // data.edb is first written as .data.edb.part, in the target's own folder so that the
        // rename stays within one file system.
        const std::string part =
            QFile::encodeName(to.filePath(QStringLiteral(".%1.part").arg(name))).toStdString();
        std::string why;
        // Drops a part that an earlier start, cut short, may have left.
        durable::remove(part, why);
        // The copy is flushed before it takes the name, and the rename flushes
        // the folder. It refuses a target that exists: a file made meanwhile
        // stays.
        if (!durable::copyFile(QFile::encodeName(from.filePath(name)).toStdString(), part, why) ||
            !durable::rename(part, QFile::encodeName(target).toStdString(), false, why)) {
            // The cleanup has a string of its own, so that `why` still holds the cause of the
            // failed copy or rename for the message below.
            std::string leftover;
            durable::remove(part, leftover);
            // A target that is there by now needs no copy, so the loop goes on with the next name.
            if (QFileInfo::exists(target))
                continue;
            error = QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(target),
                                                 QString::fromLocal8Bit(why));
            // Stops at the first failure. Files already copied stay, and a later call passes over
            // them and tries the rest again.
            return false;
        }
    }
    return true;
}

} // namespace datafolder
