#include "CatalogueHandle.h"
#include "CatalogueReading.h"
#include "Catalogues.h"
#include "DataFolder.h"
#include "Dialogs.h"
#include "FailureCause.h"
#include "FolderLock.h"
#include "FolderStart.h"
#include "FontWarmUp.h"
#include "HandleRegistry.h"
#include "MainController.h"
#include "MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// What datafolder::settledFolder() says for this command line, read as Qt
// will read it.
QString settledFolder(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return datafolder::settledFolder(arguments, QDir::currentPath(), datafolder::userDataFolder());
}

} // namespace

int main(int argc, char** argv)
{
    // Answered before the toolkit starts, so that they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(datafolder::helpText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(datafolder::versionText().toLocal8Bit().constData(), stdout);
            return 0;
        }
        // Qt's own options have one dash: a long one we don't know is a mistake.
        if (std::strncmp(argv[i], "--", 2) == 0) {
            std::fprintf(stderr, "vandrel: unknown option '%s'\nTry 'vandrel --help'.\n", argv[i]);
            return 2;
        }
    }
    const std::string mainAlias(catalogues::mainCatalogue().alias);
    // When the working folder is settled already, the main catalogue is read
    // while the toolkit starts.
    const QString early = settledFolder(argc, argv);
    std::optional<CatalogueReading> reading;
    if (!early.isEmpty())
        reading.emplace(mainAlias, QFile::encodeName(early).toStdString());

    FontWarmUp fonts;
    QApplication app(argc, argv);
    // Qt has taken its own options (-platform, -style …) out by now.
    const datafolder::CommandLine line = datafolder::parse(QApplication::arguments().mid(1));
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "vandrel: %s\nTry 'vandrel --help'.\n",
                     line.error.toLocal8Bit().constData());
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Vandrel"));
    // Ties the window to the desktop entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("org.vandrel.Vandrel"));
    // Qt's own texts (a message box's details button, text-box menus) in Chinese.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // A CJK face at the size the layout's 16-pixel labels were drawn for.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    const QString userData = datafolder::userDataFolder();
    const QString folder = datafolder::choose(line.folder, QDir::currentPath(), userData);
    const bool intoUserData = line.folder.isEmpty() && folder == userData;
    const bool readingHere = QDir(folder).absolutePath() == early;
    if (intoUserData)
        QDir().mkpath(folder);
    if (!QDir::setCurrent(folder)) {
        ui::Dialogs::message(nullptr, QStringLiteral("无法打开数据文件夹！"), ui::Dialogs::Error,
                             QStringLiteral("错误"), QDir::toNativeSeparators(folder));
        return 1;
    }

    // One program per working directory; one that can't write there runs
    // read-only.
    ProgramState state;
    FolderLock lock(QDir::currentPath());
    // A backup or restore cut short is dealt with before any catalogue is read
    // (but for one read early, above, where nothing was cut short) or a missing
    // one brought in.
    bool finishedWork = false;
    if (!startInFolder(lock, state, &finishedWork))
        return 1;
    // The first start in the user's folder brings the shipped catalogues in;
    // a later one adds only what is missing, so nothing of the user's is lost.
    QString fillError;
    if (intoUserData && !state.readOnly &&
        !datafolder::fillMissing(datafolder::shippedFolder(QApplication::applicationDirPath()),
                                 folder, fillError))
        ui::Dialogs::message(nullptr, QStringLiteral("无法复制随软件提供的数据库！"),
                             ui::Dialogs::Error, QStringLiteral("错误"),
                             store::tellCauses(fillError).details());

    // The main catalogue is read while the window is built. A reading begun
    // before is kept unless it was of another folder, or of files that a
    // restore or backup cut short has since changed.
    if (reading && (!readingHere || finishedWork))
        reading.reset();
    if (!reading)
        reading.emplace(mainAlias);
    // Every catalogue the program opens: closed and opened again around a
    // restore or a clearing.
    HandleRegistry handles;
    CatalogueHandle store(&handles);
    // The window's first text needs the fonts.
    fonts.wait();
    MainWindow window;
    window.keepGeometryAcrossStarts();
    window.zoom().keepAcrossStarts();
    MainController controller(handles, store, state, window);
    // For measuring start-up: end as soon as the window answers its first
    // event, or with "catalogue", once the main catalogue's tree is in as well
    // (which may be before startUp() returns).
    if (qEnvironmentVariable("VANDREL_QUIT_WHEN_READY") == QStringLiteral("catalogue"))
        QObject::connect(&controller, &MainController::startedUp, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
    else if (qEnvironmentVariableIsSet("VANDREL_QUIT_WHEN_READY"))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    controller.startUp(*reading);
    app.exec();
    // Whatever is left of the reading is not wanted any more.
    reading->stop();
    return 0;
}
