#include "MainWindowHarness.h"

#include "ChildProcess.h"
#include "Dialogs.h"
#include "OutsideCommands.h"
#include "TreeView.h"
#include "VisualStyle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstring>

using namespace harness;

namespace {

// Receives the links the program hands to the desktop.
class UrlCatcher final : public QObject
{
    Q_OBJECT

public:
    QStringList opened;

public slots:
    void openUrl(const QUrl& url) { opened << url.toString(); }
};

QStringList openWindows()
{
    QStringList names;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName().endsWith("Window") &&
            widget->objectName() != "MainWindow")
            names << widget->objectName();
    }
    names.sort();
    return names;
}

// The child: the real window in the working directory, then one command that
// must end the program with exit code 0 on its own.
int runUpgradeCommand(const QString& how)
{
    int argc = 1;
    char name[] = "child";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    MainWindowHarness h;
    if (!h.makeCatalogue("data", {}) || !h.start())
        return 2;
    if (how == "menu")
        h.chooseMenuItem("软件在线升级");
    else
        h.clickToolbarSlot(9);
    return 3; // still running: the command did not end the program
}

} // namespace

class TestCommands final : public QObject
{
    Q_OBJECT

private slots:
    void commandReachesItsAction_data();
    void commandReachesItsAction();
    void upgradeEndsTheProgram_data();
    void upgradeEndsTheProgram();
    void upgraderStartedWhenPresent();
};

void TestCommands::commandReachesItsAction_data()
{
    QTest::addColumn<QString>("menuItem"); // empty: the toolbar slot
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("effect");

    const QString mail = "url mailto:feedback@vandrel.example";
    const QString help = "url help/index.html";
    const QString none = "nothing";
    const QList<std::pair<int, QString>> toolbarSlots = {
        {0, none},
        {1, "window SystemInfoWindow"},
        {2, "rebuilt"},
        {3, none},
        {4, "message 数据备份完毕！"},
        {5, "message 备份文件夹中没有可以恢复的数据！"},
        {6, "message 准备清空我的家庭食疗数据！"},
        {7, none},
        {8, mail},
        {10, help},
        {11, none}};
    for (const auto& [slot, effect] : toolbarSlots)
        QTest::addRow("slot %d", slot) << QString() << slot << effect;

    const QList<std::pair<QString, QString>> items = {
        {"刷新", "rebuilt"},
        {"系统信息", "window SystemInfoWindow"},
        {"数据备份", "message 数据备份完毕！"},
        {"数据恢复", "message 备份文件夹中没有可以恢复的数据！"},
        {"数据清空", "message 准备清空我的家庭食疗数据！"},
        {"退出", "closed"},
        {"疑难疾病咨询", mail},
        {"食疗小方疑问咨询", mail},
        {"食物相克查询", "window IncompatibilityWindow"},
        {"打印成文本", none},
        {"打印输出", "window PrintPreviewWindow"},
        {"Vandrel帮助", help},
        {"许可协议", "window TermsWindow"},
        {"给我来信", mail},
        {"访问作者主页", "url https://vandrel.example/"},
        {"关于", "window AboutWindow"},
    };
    for (const auto& [item, effect] : items)
        QTest::newRow(qPrintable(item)) << item << -1 << effect;
}

void TestCommands::commandReachesItsAction()
{
    QFETCH(QString, menuItem);
    QFETCH(int, slot);
    QFETCH(QString, effect);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"甲类", "甲一"}}) && h.makeCatalogue("xksj", {{"a", "b"}}));
    QVERIFY(QDir().mkdir("数据库备份")); // an empty backup: a restore finds nothing to do
    QFile ini("slxt.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[zxbb]\r\nrjbb=2.381\r\n") > 0);
    ini.close();
    QVERIFY(h.start());
    QVERIFY(h.clickItem(1));
    UrlCatcher urls;
    for (const char* scheme : {"mailto", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, &urls, "openUrl");
    ui::Dialogs::setNextAnswer(ui::Dialogs::No); // clearing is answered No

    if (menuItem.isEmpty())
        h.clickToolbarSlot(slot);
    else
        h.chooseMenuItem(menuItem);
    for (const char* scheme : {"mailto", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);

    const QString kind = effect.section(' ', 0, 0);
    const QString what = effect.section(' ', 1);
    QStringList shown;
    for (const ui::Dialogs::Shown& box : ui::Dialogs::shown())
        shown << box.text;
    QCOMPARE(openWindows(), kind == "window" ? QStringList{what} : QStringList());
    QCOMPARE(shown.value(0), kind == "message" ? what : QString());
    QCOMPARE(urls.opened.size(), kind == "url" ? 1 : 0);
    if (kind == "url")
        QVERIFY2(urls.opened.first().endsWith(what), qPrintable(urls.opened.first()));
    QCOMPARE(h.window().isVisible(), kind != "closed");
    // Only a rebuild (or the catalogue reopened after clearing was refused)
    // leaves the tree without its selection.
    if (kind == "nothing" || kind == "url" || kind == "window" || what == "数据备份完毕！" ||
        what == "备份文件夹中没有可以恢复的数据！")
        QCOMPARE(h.selectedRow(), 1);
    if (kind == "rebuilt") {
        QCOMPARE(h.selectedRow(), -1);
        QCOMPARE(h.controls().tree->count(), 2);
    }
}

void TestCommands::upgradeEndsTheProgram_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("menu 软件在线升级") << "menu";
    QTest::newRow("slot 9") << "slot";
}

void TestCommands::upgradeEndsTheProgram()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const fixture::ChildRun run = fixture::runChild({"--upgrade", how}, -1);
    QDir::setCurrent(old);
    QCOMPARE(run.exitCode, 0);
}

void TestCommands::upgraderStartedWhenPresent()
{
    // An upgrader that leaves a mark; the child ends at once either way.
    QTemporaryDir dir;
    const QString upgrader = dir.filePath("Vandrel智能升级");
    QFile script(upgrader);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n");
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));

    QCOMPARE(fixture::runChild({"--upgrader", dir.path()}, -1).exitCode, 0);
    QTRY_VERIFY(QFile::exists(dir.filePath("started")));
    QVERIFY(QFile::remove(upgrader));
    QCOMPARE(fixture::runChild({"--upgrader", dir.path()}, -1).exitCode, 0);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--upgrade") == 0)
        return runUpgradeCommand(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--upgrader") == 0) {
        fixture::announceReady();
        runUpgrader(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    TestCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCommands.moc"
