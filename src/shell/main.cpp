#include "Dialogs.h"
#include "MainController.h"
#include "MainWindow.h"
#include "RecordStore.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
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

    RecordStore::setFatalHandler([](const std::string& message) {
        ui::Dialogs::message(nullptr, QString::fromStdString(message), ui::Dialogs::Error,
                             QStringLiteral("错误"));
    });

    ProgramState state;
    RecordStore store;
    MainWindow window;
    MainController controller(store, state, window);
    controller.onMainWindowCreated();
    app.exec();
    return 0;
}
