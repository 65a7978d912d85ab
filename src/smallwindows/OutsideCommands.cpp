/*
 * Hands files, links and a separate program over to the desktop. runHelp() and openLink() both go
 * through openUrl(), which prefers the function stored by setUrlOpener(), and they show a warning
 * box when it returns false. runUpgrader() ends this process after launching the other one, so its
 * caller gets control back only when hasUpgrader() says no.
 */
#include "OutsideCommands.h"

#include "Dialogs.h"
#include "VisualStyle.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Returns a reference to the one stored function, so setUrlOpener() can replace it by assignment.
// It starts out empty, which openUrl() takes as a call for the desktop service.
std::function<bool(const QUrl&)>& urlOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

bool openUrl(const QUrl& url)
{
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

QString upgraderPath(const QString& programDirectory)
{
    return QDir(programDirectory).filePath(QStringLiteral("Vandrel智能升级"));
}

} // namespace

void runHelp(QWidget* parent, const QString& programDirectory)
{
    const QDir program(programDirectory);
    QStringList looked;
    for (const QString& place :
         {QStringLiteral("help/index.html"), QStringLiteral("../share/vandrel/help/index.html")}) {
        const QFileInfo guide(program.filePath(place));
        if (guide.isFile()) {
            // The first place that holds a file settles the search: when opening it fails, the
            // user is told and the other place isn't tried.
            if (!openUrl(QUrl::fromLocalFile(guide.canonicalFilePath())))
                ui::Dialogs::message(parent, QStringLiteral("无法打开Vandrel帮助！"),
                                     ui::Dialogs::Warning, QStringLiteral("注意！"), {},
                                     QStringLiteral("帮助文件：") +
                                         QDir::toNativeSeparators(guide.canonicalFilePath()));
            return;
        }
        // canonicalFilePath() is empty for a file that doesn't exist, so the list uses the
        // absolute path with its `..` folded away.
        looked << QDir::toNativeSeparators(QDir::cleanPath(guide.absoluteFilePath()));
    }
    ui::Dialogs::message(parent, QStringLiteral("找不到Vandrel帮助文件！"), ui::Dialogs::Warning,
                         QStringLiteral("注意！"), {},
                         QStringLiteral("查找位置：\n") + looked.join(QLatin1Char('\n')));
}

void openLink(QWidget* parent, const QLabel* link)
{
    const QUrl url(link->text());
    if (openUrl(url))
        return;
    // The path of a mailto URL is the bare recipient, so that box shows it without the scheme.
    const bool mail = url.scheme() == QLatin1String("mailto");
    ui::Dialogs::message(
        parent, mail ? QStringLiteral("无法打开邮件程序！") : QStringLiteral("无法打开网页！"),
        ui::Dialogs::Warning, QStringLiteral("注意！"), {},
        mail ? QStringLiteral("收信地址：%1").arg(url.path())
             : QStringLiteral("网址：%1").arg(url.toString()));
}

bool hasUpgrader(const QString& programDirectory)
{
    const QFileInfo upgrader(upgraderPath(programDirectory));
    return upgrader.isFile() && upgrader.isExecutable();
}

void runUpgrader(QWidget* parent, const QString& programDirectory)
{
    if (!hasUpgrader(programDirectory)) {
        ui::Dialogs::message(parent, QStringLiteral("未找到升级程序！"), ui::Dialogs::Warning,
                             QStringLiteral("注意！"), {},
                             QStringLiteral("查找位置：") +
                                 QDir::toNativeSeparators(upgraderPath(programDirectory)));
        return;
    }
    QProcess::startDetached(upgraderPath(programDirectory), {});
    classXP(0, 0);
    // At once: no window is closed, and every write is committed already.
    std::fflush(nullptr);
    // _Exit() runs no destructors or atexit handlers and need not flush stdio buffers, hence the
    // fflush() before it.
    std::_Exit(EXIT_SUCCESS);
}

void setUrlOpener(std::function<bool(const QUrl&)> opener)
{
    urlOpener() = std::move(opener);
}
