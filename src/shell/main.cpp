#include "Dialogs.h"
#include "MainController.h"
#include "MainWindow.h"
#include "RecordStore.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLibraryInfo>
#include <QLockFile>
#include <QTranslator>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vandrel"));
    // Qt's own texts (a message box's details button, text-box menus) in Chinese.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    // A CJK face at the size the layout's 16-pixel labels were drawn for.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);

    // One program per working directory: a second one would write the same
    // catalogues. The lock names its owner's process, so one left by a crash
    // is taken over.
    QLockFile lock(QStringLiteral(".vandrel.lock"));
    lock.setStaleLockTime(0);
    if (!lock.tryLock()) {
        ui::Dialogs::message(nullptr, QStringLiteral("Vandrel已在这个文件夹中运行！"),
                             ui::Dialogs::Information, QStringLiteral("注意！"),
                             QDir::toNativeSeparators(QDir::currentPath()));
        return 1;
    }

    ProgramState state;
    RecordStore store;
    MainWindow window;
    MainController controller(store, state, window);
    controller.onMainWindowCreated();
    app.exec();
    return 0;
}
