/*
 * Hands the user over to the desktop's handlers for help and links, or to the upgrader, started
 * detached so that it outlives this process.
 */
#include "OutsideCommands.h"

#include "VisualStyle.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

void runHelp()
{
    const QDir program(QCoreApplication::applicationDirPath());
    // Tried in order, relative to the executable's folder; with neither there, nothing opens.
    for (const QString& place :
         {QStringLiteral("help/index.html"), QStringLiteral("../share/vandrel/help/index.html")}) {
        const QFileInfo guide(program.filePath(place));
        if (guide.isFile()) {
            QDesktopServices::openUrl(QUrl::fromLocalFile(guide.canonicalFilePath()));
            return;
        }
    }
}

void openLink(const QLabel* link)
{
    QDesktopServices::openUrl(QUrl(link->text()));
}

void runUpgrader(const QString& programDirectory)
{
    const QString upgrader = QDir(programDirectory).filePath(QStringLiteral("Vandrel智能升级"));
    if (QFileInfo(upgrader).isExecutable())
        QProcess::startDetached(upgrader, {});
    classXP(0, 0);
    // At once: no window is closed, and every write is committed already.
    std::fflush(nullptr);
    // Runs no destructors or atexit handlers and need not flush stdio, hence the fflush before it.
    std::_Exit(EXIT_SUCCESS);
}
