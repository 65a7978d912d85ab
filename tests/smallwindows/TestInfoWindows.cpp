/*
 * Opens the program's small windows (system information, about, terms, print preview) and checks
 * their texts, sizes and answers to keys and buttons. Some tests build SystemInfoWindow directly
 * in a temporary folder. The others prepare files and catalogues, start the main window through
 * MainWindowHarness, and open the window by menu item, toolbar slot or shortcut before looking it
 * up with openWindow. Messages and file name questions go through ui::Dialogs, which records what
 * was shown and takes prepared answers. Files must be in place before the window or the program
 * starts, since the tests check what was read at that point.
 */
#include "MainWindowHarness.h"

#include "DataFolder.h"
#include "Dialogs.h"
#include "PrintPreviewWindow.h"
#include "StoreFixture.h"
#include "SystemInfoWindow.h"
#include "Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace harness;

namespace {

// Succeeds only if the file opens and write accepts the full length. WriteOnly empties an existing
// file first, and a relative path is resolved against the current folder, so callers switch
// folders before calling.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Searches top-level widgets only and takes a hidden one for closed. A null result therefore means
// "not open", whether the window was hidden or destroyed, and the closing checks rely on that.
QWidget* openWindow(const QString& objectName)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == objectName && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// The information file as the supplier writes it: GBK, CR LF.
QByteArray iniFile()
{
    // The keys slsj, swsj and yssj stand in both [sjkdx] and [cjsj], so a reader that ignored the
    // sections would mix counts with times: slsj is 70 in the first and 2026年3月1日 in the second.
    return QByteArray::fromStdString(
        text::utf8ToGbk("[zxbb]\r\nrjbb=2.381\r\n[sjkdx]\r\nslsj=70\r\nswsj=47\r\nyssj=43\r\n"
                        "[cjsj]\r\nslsj=2026年3月1日\r\nswsj=2026年3月2日\r\nyssj=2026年3月3日\r\n"
                        "xksj=2026年3月4日\r\n"));
}

// The one an earlier version copied into the working folder.
QByteArray olderIniFile()
{
    // Each value differs from its counterpart in iniFile(), so any single label shows which of the
    // two files was read.
    return QByteArray::fromStdString(
        text::utf8ToGbk("[zxbb]\r\nrjbb=2.0\r\n[sjkdx]\r\nslsj=60\r\nswsj=40\r\nyssj=30\r\n"
                        "[cjsj]\r\nslsj=2025年1月1日\r\nswsj=2025年1月2日\r\nyssj=2025年1月3日\r\n"
                        "xksj=2025年1月4日\r\n"));
}

// The texts as the window shows them: the file holds 2.381 and the window puts the V in front. The
// order is version, three counts, four times, as iniLabels collects them.
const QStringList iniValues{"V2.381",       "70",           "47",           "43",
                            "2026年3月1日", "2026年3月2日", "2026年3月3日", "2026年3月4日"};
const QStringList olderIniValues{"V2.0",         "60",           "40",           "30",
                                 "2025年1月1日", "2025年1月2日", "2025年1月3日", "2025年1月4日"};

// The labels of version, counts and times, in the order of iniValues.
QStringList iniLabels(const QWidget* window)
{
    QStringList values;
    // The label numbers do not follow the order of the values: label 8 holds the first time and
    // comes after 12. Label 9, the total size, is left out because it does not come from the
    // information file.
    for (int n : {7, 10, 11, 12, 8, 14, 16, 18})
        values << window->findChild<QLabel*>(QStringLiteral("标签%1").arg(n))->text();
    return values;
}

// In the order of the printed text, which starts with the name, while a record starts with its
// category. expectedText therefore pairs labels[0] with fields[1] and labels[1] with fields[0].
const QStringList recipeLabels{"食疗名称", "食疗分类", "原料", "制作", "服法", "功效"};
const QStringList foodLabels{"食品名称", "食品分类", "营养成分",
                             "营养分析", "食疗须知", "食疗小方"};

// The composed text, built here piece by piece from the table of pieces.
QByteArray expectedText(const QStringList& fields, // category, name, then 3 .. 6
                        const QStringList& labels = recipeLabels)
{
    // Greeting, a rule of 42 full-width equals signs, then six pairs of label and value. Only the
    // third label is followed by a line break, and only the sixth has two spaces before it. An
    // empty field leaves its label with nothing after it.
    const QString pieces[] = {QString(28, QLatin1Char(' ')) + "欢迎您使用Vandrel！\r\n" +
                                  QString(42, QChar(0xFF1D)) + "\r\n" + labels[0] + "：",
                              fields[1],
                              "\r\n" + labels[1] + "：",
                              fields[0],
                              "\r\n" + labels[2] + "：\r\n",
                              fields[2],
                              "\r\n" + labels[3] + "：",
                              fields[3],
                              "\r\n" + labels[4] + "：",
                              fields[4],
                              "\r\n  " + labels[5] + "：",
                              fields[5]};
    QString all;
    for (const QString& piece : pieces)
        all += piece;
    return QByteArray::fromStdString(text::fromQString(all));
}

} // namespace

// The class has no data members, so nothing passes from one test to the next except static state
// such as the dialog record. A slot with a _data partner runs once for each row of it.
class TestInfoWindows final : public QObject
{
    Q_OBJECT

private slots:
    void systemInformation_data();
    void systemInformation();
    void systemInformationWithoutIniFile();
    void systemInformationSource_data();
    void systemInformationSource();
    void systemInformationOfTheBuild();
    void keysCloseWindows_data();
    void keysCloseWindows();
    void printPreview_data();
    void printPreview();
    void printPreviewSavesAndPrints();
    void printShownEntry_data();
    void printShownEntry();
    void aboutAndTerms();
};

void TestInfoWindows::systemInformation_data()
{
    // A size of -1 means that the file is not written at all; any other number is its length in
    // bytes.
    QTest::addColumn<QList<int>>("sizes"); // data.edt, data.edb, slys.edb, xksj.edb
    QTest::addColumn<QString>("shown");
    QTest::newRow("no files") << QList<int>{-1, -1, -1, -1} << "0KB";
    // 1000 + 23 = 1023 bytes, one short of a kilobyte. The sum is divided by 1024 and rounded
    // down, which gives 0.
    QTest::newRow("1023 bytes") << QList<int>{1000, 23, -1, -1} << "0KB";
    // 524288 + 524287 = 1048575 bytes, or 1023.99 KB. Rounding to the nearest would show 1024KB
    // here.
    QTest::newRow("1,048,575 bytes") << QList<int>{524288, 524287, -1, -1} << "1023KB";
    // 524288 + 262144 + 262144 = 1048576 bytes, exactly 1024 KB, and the unit stays KB. The
    // missing data.edt adds nothing.
    QTest::newRow("1,048,576 bytes") << QList<int>{-1, 524288, 262144, 262144} << "1024KB";
}

void TestInfoWindows::systemInformation()
{
    QFETCH(QList<int>, sizes);
    QFETCH(QString, shown);
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    // The files are written and read by relative names, so the folder has to stay switched until
    // onCreated has returned.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QStringList names{"data.edt", "data.edb", "slys.edb", "xksj.edb"};
    for (int i = 0; i < names.size(); ++i) {
        if (sizes[i] >= 0)
            QVERIFY(writeFile(names[i], QByteArray(sizes[i], 'x')));
    }
    // Large enough to show in any row if it were counted: the row without files would then read
    // 4KB instead of 0KB.
    QVERIFY(writeFile("wdsj.edb", QByteArray(5000, 'x'))); // the personal catalogue: not counted
    QVERIFY(writeFile("slxt.ini", iniFile()));
    // The record of shown dialogs is static and outlives a test. It is emptied before the window
    // opens, so the count at the end covers this window alone.
    ui::Dialogs::setTestMode(true);
    ui::Dialogs::clearShown();

    // No program file is named, so the slxt.ini of the current folder supplies the values.
    SystemInfoWindow window(QString(), nullptr);
    window.onCreated();
    QDir::setCurrent(old);
    QCOMPARE(window.windowTitle(), QStringLiteral("Vandrel信息"));
    QCOMPARE(window.size(), QSize(323, 205)); // 329 × 230 with its frame
    QStringList values;
    // The same labels as in iniLabels, with label 9, the total size, in second place.
    for (int n : {7, 9, 10, 11, 12, 8, 14, 16, 18})
        values << window.findChild<QLabel*>(QStringLiteral("标签%1").arg(n))->text();
    QCOMPARE(values, (QStringList{"V2.381", shown, "70", "47", "43", "2026年3月1日", "2026年3月2日",
                                  "2026年3月3日", "2026年3月4日"}));
    QCOMPARE(window.findChild<QLabel*>("标签15")->geometry(), QRect(12, 120, 176, 16));
    QCOMPARE(ui::Dialogs::shown().size(), 0);
}

// Without an information file the window still opens. It shows one message and leaves its labels
// at the caption 标签, the size in label 9 included, although data.edb is there to be measured.
void TestInfoWindows::systemInformationWithoutIniFile()
{
    MainWindowHarness h;
    QVERIFY(h.isValid() && h.makeCatalogue("data", {}) && h.start());
    h.clickToolbarSlot(1);
    QWidget* window = openWindow("SystemInfoWindow");
    QVERIFY(window);
    QCOMPARE(messages(),
             QStringList{message(
                 0, defaultTitle(),
                 "读取系统文件错误，请检查是否有xt.xt文件存在或被修改。有什么问题请于作者联系！")});
    for (int n : {7, 8, 9, 10, 11, 12, 14, 16, 18})
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("标签%1").arg(n))->text(),
                 QStringLiteral("标签"));
    // 确定 closes it.
    QTest::mouseClick(window->findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    // Closing may finish only when the event loop runs, so the check is repeated until it holds or
    // times out.
    QTRY_VERIFY(!openWindow("SystemInfoWindow"));
}

void TestInfoWindows::systemInformationSource_data()
{
    QTest::addColumn<bool>("programFile");  // the program has its own slxt.ini
    QTest::addColumn<bool>("workingFile");  // the working folder has one, older
    QTest::addColumn<QStringList>("shown"); // empty: the labels keep their captions
    QTest::newRow("the program's, not the older copy") << true << true << iniValues;
    QTest::newRow("the working folder's when the program has none")
        << false << true << olderIniValues;
    // The program's path is still passed to the window, but no file exists there or in the working
    // folder.
    QTest::newRow("none in the working folder") << true << false << QStringList();
}

void TestInfoWindows::systemInformationSource()
{
    QFETCH(bool, programFile);
    QFETCH(bool, workingFile);
    QFETCH(QStringList, shown);

    QTemporaryDir program;
    QTemporaryDir work;
    QVERIFY(program.isValid() && work.isValid());
    // The path is handed over even when the file is not written, so the change to the working
    // folder's copy depends on the file being absent, not on an empty path.
    const QString information = program.filePath("slxt.ini");
    if (programFile)
        QVERIFY(writeFile(information, iniFile()));
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    if (workingFile)
        QVERIFY(writeFile("slxt.ini", olderIniFile()));
    ui::Dialogs::setTestMode(true);
    ui::Dialogs::clearShown();

    SystemInfoWindow window(information, nullptr);
    window.onCreated();
    QDir::setCurrent(old);
    // An empty list stands for "nothing could be read": one message, and all eight labels still at
    // their caption.
    if (shown.isEmpty()) {
        QCOMPARE(ui::Dialogs::shown().size(), 1);
        QCOMPARE(iniLabels(&window), QStringList(8, "标签"));
    } else {
        QCOMPARE(ui::Dialogs::shown().size(), 0);
        QCOMPARE(iniLabels(&window), shown);
    }
}

// Checks the slxt.ini that the build puts beside the program: it equals the one in the data
// folder, informationFile finds it, and the running program prefers it to the older copy planted
// in the working folder.
void TestInfoWindows::systemInformationOfTheBuild()
{
    // The tests stand beside the program, as does the build's own slxt.ini.
    const QString built = QDir(QCoreApplication::applicationDirPath()).filePath("slxt.ini");
    QCOMPARE(fixture::fileBytes(built), fixture::fileBytes(VANDREL_DATA_DIR "/slxt.ini"));
    QCOMPARE(datafolder::informationFile(QCoreApplication::applicationDirPath()),
             QFileInfo(built).absoluteFilePath());

    MainWindowHarness h;
    QVERIFY(h.isValid() && h.makeCatalogue("data", {}) && writeFile("slxt.ini", olderIniFile()) &&
            h.start());
    h.chooseMenuItem("系统信息");
    QWidget* window = openWindow("SystemInfoWindow");
    QVERIFY(window);
    QVERIFY(messages().isEmpty());
    // These values belong to the slxt.ini in the data folder. They share version and counts with
    // iniFile() and differ in the dates, so a change to that file has to be repeated here.
    QCOMPARE(iniLabels(window), (QStringList{"V2.381", "70", "47", "43", "2026-12-01", "2026-11-20",
                                             "2026-11-25", "2026-11-18"}));
}

void TestInfoWindows::keysCloseWindows_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("pressesOk"); // the key presses 确定 (按钮1)

    QTest::newRow("系统信息, Esc") << "系统信息"
                                   << "SystemInfoWindow" << int(Qt::Key_Escape) << false;
    // Qt reports Return on the main keyboard and Enter on the keypad as different keys, so each
    // has its own row. Both must press the button, while Esc closes the window without pressing
    // it.
    QTest::newRow("系统信息, Return") << "系统信息"
                                      << "SystemInfoWindow" << int(Qt::Key_Return) << true;
    QTest::newRow("系统信息, Enter") << "系统信息"
                                     << "SystemInfoWindow" << int(Qt::Key_Enter) << true;
    QTest::newRow("关于, Esc") << "关于"
                               << "AboutWindow" << int(Qt::Key_Escape) << false;
    QTest::newRow("许可协议, Esc") << "许可协议"
                                   << "TermsWindow" << int(Qt::Key_Escape) << false;
    QTest::newRow("打印输出, Esc") << "打印输出"
                                   << "PrintPreviewWindow" << int(Qt::Key_Escape) << false;
    QTest::newRow("食物相克查询, Esc") << "食物相克查询"
                                       << "IncompatibilityWindow" << int(Qt::Key_Escape) << false;
}

void TestInfoWindows::keysCloseWindows()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(bool, pressesOk);

    MainWindowHarness h;
    // One setup serves all rows, so it holds what any of the windows needs, such as the xksj pairs
    // and the information file.
    QVERIFY(h.isValid() && h.makeCatalogue("data", {{"类", "名"}}) &&
            h.makeCatalogue("xksj", {{"鸡蛋", "豆浆", "说法"}}) &&
            writeFile("slxt.ini", iniFile()) && h.start());
    h.chooseMenuItem(menuItem);
    QWidget* opened = openWindow(window);
    QVERIFY(opened);
    // As the desktop does with a window that opens.
    opened->activateWindow();
    // Shortcuts reach the active window only, and activation arrives through the event loop, hence
    // the wait before the key is sent.
    QTRY_COMPARE(QApplication::activeWindow(), opened);
    int okPresses = 0;
    // Counting clicks tells a window closed by its button from one that merely closed. If there is
    // no 按钮1 the count stays 0, as the rows with pressesOk false expect.
    if (auto* ok = opened->findChild<QPushButton*>("按钮1"))
        connect(ok, &QPushButton::clicked, [&okPresses] { ++okPresses; });
    // The key goes where the window's focus is, as a user's would.
    QWidget* focus = opened->focusWidget() ? opened->focusWidget() : opened;
    QTest::keyClick(focus, Qt::Key(key));
    QTRY_VERIFY(!openWindow(window));
    QCOMPARE(okPresses, pressesOk ? 1 : 0);
    // The key must close the small window only and leave the main window open.
    QVERIFY(h.window().isVisible());
}

void TestInfoWindows::printPreview_data()
{
    // 2 is the foods catalogue (swsj) and 4 the personal one (wdsj). The test fills both with the
    // same entries.
    QTest::addColumn<int>("navigation"); // the catalogue shown
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<bool>("incompatibilityOpen");
    QTest::addColumn<QStringList>("expected"); // six fields, category first

    QTest::newRow("plain") << 4 << Entries{{"b", "a", "c", "d", "e", "f"}} << false
                           << QStringList{"b", "a", "c", "d", "e", "f"};
    // CR LF, a bare LF, leading spaces and a closing line break must all pass through unchanged,
    // and the empty fifth field leaves its label bare.
    QTest::newRow("line breaks and leading spaces kept")
        << 4 << Entries{{"类", "  名", "一\r\n二", " 制\n作", "", "效\r\n"}} << false
        << QStringList{"类", "  名", "一\r\n二", " 制\n作", "", "效\r\n"};
    // Expected under the recipe labels although the entry is a food: this command composes with
    // one set of labels, unlike the shortcut tested in printShownEntry.
    QTest::newRow("foods catalogue")
        << 2 << Entries{{"蔬菜", "菠菜", "铁", "分析", "须知", "小方"}} << false
        << QStringList{"蔬菜", "菠菜", "铁", "分析", "须知", "小方"};
    // The entry the main window shows, not the pair the other window does.
    QTest::newRow("incompatibility window open")
        << 4 << Entries{{"b", "a", "c", "d", "e", "f"}} << true
        << QStringList{"b", "a", "c", "d", "e", "f"};
    // With no entry to select, the preview still opens and shows the six labels without values.
    QTest::newRow("empty catalogue") << 4 << Entries{} << false << QStringList(6, QString());
}

void TestInfoWindows::printPreview()
{
    QFETCH(int, navigation);
    QFETCH(Entries, entries);
    QFETCH(bool, incompatibilityOpen);
    QFETCH(QStringList, expected);

    MainWindowHarness h;
    QVERIFY(h.isValid() && h.makeCatalogue("data", {}) && h.makeCatalogue("swsj", entries) &&
            h.makeCatalogue("wdsj", entries) &&
            h.makeCatalogue("xksj", {{"鸡蛋", "豆浆", "说法"}}) && h.start());
    h.clickNavigation(navigation);
    if (!entries.isEmpty())
        QVERIFY(h.clickItem(1));
    if (incompatibilityOpen)
        h.chooseMenuItem("食物相克查询");
    // Noted after the selection and before the command: composing the text reads the store and
    // must leave it on the same record.
    const int position = h.store.recordNumber();

    // The menu is hidden from the user; the command behind it is still there.
    h.chooseMenuItem("打印输出");
    auto* window = qobject_cast<PrintPreviewWindow*>(openWindow("PrintPreviewWindow"));
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("打印浏览"));
    QCOMPARE(QByteArray::fromStdString(window->text()), expectedText(expected));
    // QPlainTextEdit returns line breaks as a single \n, so CR LF is folded before the comparison.
    // A bare LF in a field is the same on both sides.
    QCOMPARE(window->findChild<QPlainTextEdit*>("编辑框1")->toPlainText(),
             text::toQString(window->text()).replace("\r\n", "\n"));
    QCOMPARE(h.store.recordNumber(), position);
}

// 按钮1 saves the shown text and 按钮2 prints it to a PDF file. Both ask for a file name, which the
// test answers in advance.
void TestInfoWindows::printPreviewSavesAndPrints()
{
    MainWindowHarness h;
    QVERIFY(h.isValid() && h.makeCatalogue("data", {{"类", "名", "料\r\n料"}}) && h.start());
    QVERIFY(h.clickItem(1));
    h.chooseMenuItem("打印输出");
    QWidget* window = openWindow("PrintPreviewWindow");
    QVERIFY(window);

    const QString textFile = h.filePath("预览.txt");
    // The answer must be set before the click, because the click asks for it at once. The first
    // argument tells whether the question is accepted or cancelled.
    ui::Dialogs::setNextInput(true, textFile);
    QTest::mouseClick(window->findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    // The record was given three fields; the three that were left out print as empty.
    const QByteArray composed = expectedText({"类", "名", "料\r\n料", "", "", ""});
    // The file is saved as UTF-8 with CR LF kept and no byte order mark, while the window's own
    // text is in the store's encoding.
    QCOMPARE(fixture::fileBytes(textFile), text::toQString(composed.toStdString()).toUtf8());

    const QString pdf = h.filePath("预览.pdf");
    ui::Dialogs::setNextInput(true, pdf);
    QTest::mouseClick(window->findChild<QPushButton*>("按钮2"), Qt::LeftButton);
    QVERIFY(fixture::fileBytes(pdf).startsWith("%PDF"));

    // Cancelled, nothing is written.
    ui::Dialogs::setNextInput(false, {});
    QTest::mouseClick(window->findChild<QPushButton*>("按钮2"), Qt::LeftButton);
    // The one PDF is the file printed before; the cancelled click has added none.
    QCOMPARE(QDir(h.filePath(".")).entryList({"*.pdf"}, QDir::Files).size(), 1);
}

void TestInfoWindows::printShownEntry_data()
{
    QTest::addColumn<int>("navigation");
    QTest::addColumn<QStringList>("labels");

    // The numbers follow the order of the aliases filled below: data, swsj, slys, wdsj. Only the
    // foods panel has labels of its own.
    QTest::newRow("main catalogue") << 1 << recipeLabels;
    QTest::newRow("foods catalogue") << 2 << foodLabels;
    QTest::newRow("dishes catalogue") << 3 << recipeLabels;
    QTest::newRow("personal catalogue") << 4 << recipeLabels;
}

// 打印当前条目 (Ctrl+P) prints the entry under the labels of the panel it is
// shown in.
void TestInfoWindows::printShownEntry()
{
    QFETCH(int, navigation);
    QFETCH(QStringList, labels);

    // The same entry goes into all four catalogues, so the labels are the only difference between
    // the rows.
    const Entries entries{{"类", "  名", "一\r\n二", " 制\n作", "", "效\r\n"}};
    MainWindowHarness h;
    QVERIFY(h.isValid() && h.makeCatalogue("xksj", {{"鸡蛋", "豆浆", "说法"}}));
    for (const char* alias : {"data", "swsj", "slys", "wdsj"})
        QVERIFY(h.makeCatalogue(alias, entries));
    QVERIFY(h.start());
    h.clickNavigation(navigation);
    QVERIFY(h.clickItem(1));
    // The shortcut is sent to the widget that has the focus, so the main window must have received
    // it first.
    QTRY_COMPARE(QGuiApplication::focusWindow(), h.window().windowHandle());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);

    auto* window = qobject_cast<PrintPreviewWindow*>(openWindow("PrintPreviewWindow"));
    QVERIFY(window);
    QCOMPARE(QByteArray::fromStdString(window->text()),
             expectedText(sixFields(entries)[0], labels));
    QCOMPARE(window->findChild<QPlainTextEdit*>("编辑框1")->toPlainText(),
             text::toQString(window->text()).replace("\r\n", "\n"));
    QVERIFY(messages().isEmpty());
}

void TestInfoWindows::aboutAndTerms()
{
    MainWindowHarness h;
    QVERIFY(h.isValid() && h.makeCatalogue("data", {}) && h.start());
    h.chooseMenuItem("关于");
    QWidget* about = openWindow("AboutWindow");
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), QStringLiteral("关于Vandrel"));
    QCOMPARE(about->size(), QSize(376, 225)); // 382 × 250 with its frame
    QCOMPARE(about->findChild<QLabel*>("标签2")->text(), QString(10, ' ') + "V 2.381");
    QCOMPARE(about->findChild<QLabel*>("标签1")->font().pixelSize(), 32);

    // The about window is still open at this point; the terms window opens beside it.
    h.chooseMenuItem("许可协议");
    QWidget* terms = openWindow("TermsWindow");
    QVERIFY(terms);
    QCOMPARE(terms->windowTitle(), QStringLiteral("许可协议"));
    const QString text = terms->findChild<QPlainTextEdit*>("编辑框1")->toPlainText();
    QVERIFY(text.contains("一、") && text.contains("二、") && text.contains("三、"));
    QTest::mouseClick(terms->findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    QTRY_VERIFY(!openWindow("TermsWindow"));
    h.chooseMenuItem("许可协议");
    QVERIFY(openWindow("TermsWindow"));
    // Looked up again instead of using the earlier pointer, since the first window may be gone
    // after closing. The reopened one must show the same text.
    QCOMPARE(openWindow("TermsWindow")->findChild<QPlainTextEdit*>("编辑框1")->toPlainText(), text);
}

// The tests create widgets, so they need the main function that sets up a QApplication. The class
// is declared in a .cpp file, which is why the moc output is included after it.
QTEST_MAIN(TestInfoWindows)
#include "TestInfoWindows.moc"
