#include "MainWindowHarness.h"

#include "Dialogs.h"
#include "OutsideCommands.h"
#include "TreeView.h"
#include "VisualStyle.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cstdio>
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
    // QDesktopServices calls this by its name, so it has to stay a slot taking a QUrl. It only
    // notes the link; nothing is opened.
    void openUrl(const QUrl& url) { opened << url.toString(); }
};

// Relies on object names ending in "Window" and leaves out the main window. The list is sorted
// because the order of the top-level widgets isn't fixed.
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

// The child: the real window in the working directory, then 升级, which
// either ends the program with exit code 0 on its own or says why it can't.
// "typed ANSWER": text typed for an edit of the personal catalogue first, and
// the question about it answered so.
int runUpgradeCommand(const QString& how)
{
    // QApplication keeps referring to argc and argv, so they are declared before it and live
    // longer.
    int argc = 1;
    char name[] = "child";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    MainWindowHarness h;
    // Exit code 2 stands for a failed setup, apart from 0, 3 and 4, which tell how the command
    // went.
    if (!h.makeCatalogue("data", {}) || !h.makeCatalogue("wdsj", {{"甲类", "甲一"}}) || !h.start())
        return 2;
    if (how.startsWith("typed")) {
        h.clickNavigation(4);
        h.clickItem(1);
        h.clickEditButton(1); // 编辑
        h.typeInto(9, QStringLiteral("新的原料"));
        // The answer is laid down before the command runs, as the question is asked while the menu
        // item is being handled. A text ending in 取消 answers Cancel, any other "typed" row answers
        // No.
        ui::Dialogs::setNextAnswer(how.endsWith("取消") ? ui::Dialogs::Cancel : ui::Dialogs::No);
    }
    if (how != "slot")
        h.chooseMenuItem("软件在线升级");
    else
        h.clickToolbarSlot(9);
    // Reached only if the command didn't end the program. Prints one line for each box: the
    // message, a bar and the note, which may be empty.
    for (const ui::Dialogs::Shown& box : ui::Dialogs::shown())
        std::printf("%s\n", qPrintable(message(box.code, box.title, box.text) + '|' + box.note));
    return h.window().isVisible() ? 3 : 4; // still running, its window open
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure. The file is closed when the function returns, so a script
    // written here can be run straight away.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// An upgrader that leaves a mark beside itself.
bool writeUpgrader(const QString& folder)
{
    const QString path = QDir(folder).filePath("Vandrel智能升级");
    // The script puts its mark in its own folder, taken from $0, not in the folder it is started
    // from. The permission to execute has to be added, as a newly written file doesn't have it.
    return writeFile(path, "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n") &&
           QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}

} // namespace

class TestCommands final : public QObject
{
    Q_OBJECT

private slots:
    void commandReachesItsAction_data();
    void commandReachesItsAction();
    void upgrade_data();
    void upgrade();
    void hasUpgrader_data();
    void hasUpgrader();
    void outsideCommandFails_data();
    void outsideCommandFails();
    void helpGuide_data();
    void helpGuide();
};

void TestCommands::commandReachesItsAction_data()
{
    QTest::addColumn<QString>("menuItem"); // empty: the toolbar slot
    // The slot is -1 in rows that use the menu. The effect is one word for its kind and, after the
    // first space, the detail: "window TermsWindow" expects that window to open.
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("effect");

    const QString mail = "url mailto:feedback@vandrel.example";
    const QString help = "url help/index.html";
    const QString none = "nothing";
    // Slot 9 is absent because it starts the upgrade, which can end the process; upgrade() tries
    // it in a child. The menu item 软件在线升级 is missing from the list below for the same reason.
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
    // Only these two catalogues are made, and the entry in data is the one selected before each
    // command.
    QVERIFY(h.makeCatalogue("data", {{"甲类", "甲一"}}) && h.makeCatalogue("xksj", {{"a", "b"}}));
    QVERIFY(QDir().mkdir("数据库备份")); // an empty backup: a restore finds nothing to do
    QFile ini("slxt.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[zxbb]\r\nrjbb=2.381\r\n") > 0);
    ini.close();
    QVERIFY(h.start());
    QVERIFY(h.clickItem(1));
    UrlCatcher urls;
    // Covers the three schemes the expected links use; the help guide is opened as a local file.
    for (const char* scheme : {"mailto", "https", "file"})
        QDesktopServices::setUrlHandler(scheme, &urls, "openUrl");
    ui::Dialogs::setNextAnswer(ui::Dialogs::No); // clearing is answered No

    if (menuItem.isEmpty())
        h.clickToolbarSlot(slot);
    else
        h.chooseMenuItem(menuItem);
    // Taken away before any check: a failed one returns at once and would leave the global
    // handlers pointing at urls, which is destroyed by then.
    for (const char* scheme : {"mailto", "https", "file"})
        QDesktopServices::unsetUrlHandler(scheme);

    // "message 数据备份完毕！" splits into the kind "message" and the text after the first space; for
    // "nothing" the second part is empty.
    const QString kind = effect.section(' ', 0, 0);
    const QString what = effect.section(' ', 1);
    QStringList shown;
    for (const ui::Dialogs::Shown& box : ui::Dialogs::shown())
        shown << box.text;
    QCOMPARE(openWindows(), kind == "window" ? QStringList{what} : QStringList());
    // value(0) gives an empty string for an empty list, so rows of another kind check here that
    // the first box shown, if there is one, has no text.
    QCOMPARE(shown.value(0), kind == "message" ? what : QString());
    QCOMPARE(urls.opened.size(), kind == "url" ? 1 : 0);
    // Only the end is compared, because the help link holds the full path of the guide on this
    // machine.
    if (kind == "url")
        QVERIFY2(urls.opened.first().endsWith(what), qPrintable(urls.opened.first()));
    QCOMPARE(h.window().isVisible(), kind != "closed");
    // Only a rebuild (or the catalogue reopened after clearing was refused)
    // leaves the tree without its selection.
    if (kind == "nothing" || kind == "url" || kind == "window" || what == "数据备份完毕！" ||
        what == "备份文件夹中没有可以恢复的数据！")
        QCOMPARE(h.selectedRow(), 1);
    if (kind == "rebuilt") {
        // Before the command row 1 was selected, so -1 shows that the tree was filled anew; the
        // two rows are the category 甲类 and its entry 甲一.
        QCOMPARE(h.selectedRow(), -1);
        QCOMPARE(h.controls().tree->count(), 2);
    }
}

void TestCommands::upgrade_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("present"); // the upgrader beside the program
    // Runs both ways of giving the command, menu and slot, with and without the upgrader, which
    // makes four rows.
    for (const bool present : {true, false}) {
        const char* which = present ? "upgrader there" : "no upgrader";
        QTest::addRow("menu 软件在线升级, %s", which) << "menu" << present;
        QTest::addRow("slot 9, %s", which) << "slot" << present;
    }
    // The program would end: unsaved typed text is asked about first.
    QTest::newRow("typed text, 取消 keeps the program") << "typed 取消" << true;
    QTest::newRow("typed text, 否 lets it end") << "typed 否" << true;
    // Nothing ends without the upgrader, so nothing is asked.
    QTest::newRow("typed text, no upgrader") << "typed 取消" << false;
}

void TestCommands::upgrade()
{
    QFETCH(QString, how);
    QFETCH(bool, present);

    // A copy of this program in a folder of its own, which is where the
    // command looks for the upgrader.
    QTemporaryDir programFolder;
    QTemporaryDir work;
    QVERIFY(programFolder.isValid() && work.isValid());
    const QString program = programFolder.filePath("vandrel-test");
    // The copy keeps the permissions of the running program, so it can be started as it is.
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), program));
    if (present)
        QVERIFY(writeUpgrader(programFolder.path()));

    QProcess child;
    // The child works in another folder than the program's, so an upgrader looked for in the
    // working folder would not be found.
    child.setWorkingDirectory(work.path());
    child.start(program, {"--upgrade", how});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // The question has no note, so its line ends with the bar that runUpgradeCommand() prints
    // before each note.
    const QString question = message(51, "注意！", "当前条目已修改，是否保存？") + "|\n";
    if (how == "typed 取消" && present) {
        // Exit code 3 means the program is still running with its window open: Cancel stops the
        // upgrade, and no mark may appear.
        QCOMPARE(child.exitCode(), 3);
        QCOMPARE(output, question);
        QVERIFY(!QFile::exists(programFolder.filePath("started")));
        return;
    }
    if (present) {
        // Ended at once: what it showed is not printed.
        QCOMPARE(child.exitCode(), 0);
        // The upgrader runs on its own and may write its mark after the child has ended, so the
        // check is repeated for a while.
        QTRY_VERIFY(QFile::exists(programFolder.filePath("started")));
        return;
    }
    // Without the upgrader all rows end alike, the typed one too: the program stays and shows only
    // the message, with no question before it.
    QCOMPARE(child.exitCode(), 3);
    // The note shows the folder with symbolic links resolved, which matters where the temporary
    // folder lies behind one.
    const QString upgrader = QDir::toNativeSeparators(
        QDir(QFileInfo(program).canonicalPath()).filePath("Vandrel智能升级"));
    QCOMPARE(output, message(48, "注意！", "未找到升级程序！") + "|查找位置：" + upgrader + '\n');
}

void TestCommands::hasUpgrader_data()
{
    QTest::addColumn<QString>("what"); // what stands there under the upgrader's name
    QTest::addColumn<bool>("found");
    QTest::newRow("a program") << "program" << true;
    QTest::newRow("nothing") << "nothing" << false;
    // The same kind of script, but without permission to execute, so being there under the right
    // name isn't enough.
    QTest::newRow("a file that is no program") << "file" << false;
    QTest::newRow("a folder") << "folder" << false;
}

void TestCommands::hasUpgrader()
{
    QFETCH(QString, what);
    QFETCH(bool, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("Vandrel智能升级");
    if (what == "program")
        QVERIFY(writeUpgrader(dir.path()));
    else if (what == "file")
        QVERIFY(writeFile(path, "#!/bin/sh\n"));
    else if (what == "folder")
        QVERIFY(QDir().mkdir(path));
    // The leading colons are needed: inside the class the plain name means this test method, which
    // hides the global function.
    QCOMPARE(::hasUpgrader(dir.path()), found);
}

void TestCommands::outsideCommandFails_data()
{
    QTest::addColumn<QString>("menuItem"); // empty: the toolbar slot
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("note");

    const QString mail = "无法打开邮件程序！";
    const QString mailNote = "收信地址：feedback@vandrel.example";
    const QString help = "无法打开Vandrel帮助！";
    // The tests stand beside the program, and so does its guide.
    const QString guide =
        "帮助文件：" + QDir::toNativeSeparators(
                           QFileInfo(QCoreApplication::applicationDirPath() + "/help/index.html")
                               .canonicalFilePath());
    QTest::newRow("疑难疾病咨询") << "疑难疾病咨询" << -1 << mail << mailNote;
    QTest::newRow("食疗小方疑问咨询") << "食疗小方疑问咨询" << -1 << mail << mailNote;
    QTest::newRow("给我来信") << "给我来信" << -1 << mail << mailNote;
    QTest::newRow("slot 8") << QString() << 8 << mail << mailNote;
    QTest::newRow("访问作者主页") << "访问作者主页" << -1 << "无法打开网页！"
                                  << "网址：https://vandrel.example/";
    QTest::newRow("Vandrel帮助") << "Vandrel帮助" << -1 << help << guide;
    QTest::newRow("slot 10") << QString() << 10 << help << guide;
}

void TestCommands::outsideCommandFails()
{
    QFETCH(QString, menuItem);
    QFETCH(int, slot);
    QFETCH(QString, text);
    QFETCH(QString, note);

    MainWindowHarness h;
    QVERIFY(h.isValid() && h.makeCatalogue("data", {{"甲类", "甲一"}}) && h.start());
    // A desktop without a browser or a mail program.
    QStringList asked;
    // Takes the place of the real opener and returns false, which the command has to treat as a
    // failed opening. It holds a reference to asked, so it must not stay set after this function.
    setUrlOpener([&asked](const QUrl& url) {
        asked << url.toString();
        return false;
    });
    if (menuItem.isEmpty())
        h.clickToolbarSlot(slot);
    else
        h.chooseMenuItem(menuItem);
    // An empty function puts the usual opener back, before the checks, since a failed one returns
    // at once.
    setUrlOpener({});

    // The link is tried once; a failure leads to the message, not to a second attempt.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(messages(), QStringList{message(48, "注意！", text)});
    QCOMPARE(ui::Dialogs::shown().first().note, note);
    QVERIFY(h.window().isVisible());
}

void TestCommands::helpGuide_data()
{
    // Paths are relative to the top folder, where bin stands for the program's folder, so the
    // installed guide lies in share beside it.
    QTest::addColumn<QStringList>("guides"); // where guides are, from the top folder
    QTest::addColumn<QString>("opened");     // from the top folder; empty for none

    const QString built = "bin/help/index.html";
    const QString installed = "share/vandrel/help/index.html";
    QTest::newRow("beside the program") << QStringList{built} << built;
    QTest::newRow("installed") << QStringList{installed} << installed;
    QTest::newRow("both: beside the program first") << QStringList{built, installed} << built;
    QTest::newRow("missing") << QStringList{} << QString();
}

void TestCommands::helpGuide()
{
    QFETCH(QStringList, guides);
    QFETCH(QString, opened);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    // Resolves symbolic links in the temporary path, so that the expected paths are built on the
    // same form of the folder as the one handed to runHelp().
    const QDir dir(QFileInfo(top.path()).canonicalFilePath());
    QVERIFY(dir.mkpath("bin"));
    for (const QString& guide : guides)
        QVERIFY(dir.mkpath(QFileInfo(guide).path()) &&
                writeFile(dir.filePath(guide), "<html></html>"));
    // No harness is used here, so the test mode is switched on and the boxes of earlier tests are
    // cleared by hand; otherwise messages() could hold old ones.
    ui::Dialogs::setTestMode(true);
    ui::Dialogs::clearShown();
    QStringList asked;
    // Returns true, as if the guide had been opened, and keeps the local path so that it can be
    // compared with a file name.
    setUrlOpener([&asked](const QUrl& url) {
        asked << url.toLocalFile();
        return true;
    });
    runHelp(nullptr, dir.filePath("bin"));
    setUrlOpener({});

    if (!opened.isEmpty()) {
        QCOMPARE(asked, QStringList{dir.filePath(opened)});
        QVERIFY(messages().isEmpty());
        return;
    }
    QVERIFY(asked.isEmpty());
    QCOMPARE(messages(), QStringList{message(48, "注意！", "找不到Vandrel帮助文件！")});
    // The note lists both places, one to a line, in the order they are searched.
    QCOMPARE(ui::Dialogs::shown().first().note,
             "查找位置：\n" + QDir::toNativeSeparators(dir.filePath("bin/help/index.html")) + '\n' +
                 QDir::toNativeSeparators(dir.filePath("share/vandrel/help/index.html")));
}

// Written out instead of using QTEST_MAIN because this executable is also the child of upgrade().
// The arguments are looked at before a QApplication is made, as runUpgradeCommand() makes its own
// and a process may have only one at a time.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--upgrade") == 0)
        return runUpgradeCommand(argv[2]);
    QApplication app(argc, argv);
    TestCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCommands.moc"
