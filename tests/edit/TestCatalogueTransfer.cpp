/*
 * Drives the import and export menu items through the real window, with file choices and answers
 * scripted beforehand, and checks the boxes, the stored entries, the tree and the files left
 * behind. Each test builds its own harness and starts in the personal catalogue, takes the bytes
 * of wdsj.edb where nothing may change, and clears the recorded boxes before choosing the menu
 * item. The import table covers encodings, duplicates, replacement and refused files; the other
 * tests cover the progress box, read-only mode and a round trip through the command-line tool.
 */
#include "Dialogs.h"
#include "EditScript.h"
#include "Text.h"
#include "ToolRun.h"
#include "TreeView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace harness;

namespace {

const QByteArray header = "分类,名称,原料,制作,服法,功效\r\n";
// Code, title and text joined by '|', the form message() gives, so that it compares directly with
// a shown box. %1 is the number added, %2 the number skipped.
const QString done = QStringLiteral("64|系统提示！|导入完成：新增%1条，跳过%2条。");

const Entries personalEntries{
    {"汤类", "红枣汤", "红枣", "煮", "温服", "补血"},
    {"粥类", "小米粥", "小米", "熬", "早服", "养胃"},
};

QByteArray gbk(const QByteArray& utf8)
{
    return QByteArray::fromStdString(text::utf8ToGbk(utf8.toStdString()));
}

// Replaces what the file held. A short write counts as failure; writing no bytes succeeds and
// leaves an empty file.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The tree a catalogue of `entries` shows: each category run, its names
// indented beneath.
QStringList treeOf(const Entries& entries)
{
    QStringList texts;
    QString category;
    for (int i = 0; i < entries.size(); ++i) {
        // A category that comes back after another starts a new run. 汤类, 粥类, 汤类, 菜类 with one name
        // each give 8 rows, 汤类 twice. The test on i lets even an empty first category get its row.
        if (i == 0 || entries[i][0] != category)
            texts << entries[i][0];
        category = entries[i][0];
        // An entry without a name has no row beyond its category's.
        if (!entries[i][1].isEmpty())
            texts << QStringLiteral("  ") + entries[i][1];
    }
    return texts;
}

// `count` numbered recipes of one category, as CSV rows.
QByteArray manyRows(int count)
{
    QByteArray rows;
    for (int i = 1; i <= count; ++i)
        rows += "导入类,条目" + QByteArray::number(i) + ",原料,制作,服法,功效\r\n";
    return rows;
}

// Clicks 取消 of the import's progress box as soon as it shows.
void cancelWhenProgressShows(MainWindowHarness& h)
{
    // Has to be set up before the menu item is chosen: the timer fires from the event processing
    // during the import. As a child of the window it can't outlive it.
    auto* poll = new QTimer(&h.window());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &h] {
        auto* box = h.window().findChild<QProgressDialog*>(QStringLiteral("importProgress"));
        if (!box || !box->isVisible())
            return;
        QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        // One click is enough; without this the timer would go on looking for the box.
        poll->deleteLater();
    });
    poll->start(0);
}

} // namespace

class TestCatalogueTransfer final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, not just once per test function.
    void init();
    void import_data();
    void import();
    void largeImport_data();
    void largeImport();
    void importRefusedReadOnly();
    void exportReadBackByTheTool();
};

void TestCatalogueTransfer::init()
{
    // No answer scripted for one test is left for the next.
    ui::Dialogs::setTestMode(false);
    ui::Dialogs::setTestMode(true);
}

void TestCatalogueTransfer::import_data()
{
    QTest::addColumn<int>("shown");      // navigation button of the catalogue shown
    QTest::addColumn<QByteArray>("csv"); // the file picked; empty: the dialog is cancelled
    QTest::addColumn<QString>(
        "answer"); // to the question whether it replaces: yes, no; none: not asked
    QTest::addColumn<Entries>("stored");  // the personal catalogue afterwards
    QTest::addColumn<QString>("told");    // the last box
    QTest::addColumn<QString>("details"); // what its details hold, in part

    const QByteArray good =
        "汤类,莲子汤,莲子,炖,睡前服,安神\r\n菜类,清炒山药,山药,炒,佐餐,健脾\r\n";
    // New entries go to the end, even 莲子汤, whose category 汤类 already has a run at the top.
    const Entries added =
        personalEntries + Entries{{"汤类", "莲子汤", "莲子", "炖", "睡前服", "安神"},
                                  {"菜类", "清炒山药", "山药", "炒", "佐餐", "健脾"}};
    const QString badLine = QStringLiteral("16|错误|文件第%1行有错误，没有导入任何条目！");

    QTest::newRow("UTF-8, added at the end of the catalogue shown")
        << 4 << header + good << "no" << added << done.arg(2).arg(0) << "";
    QTest::newRow("GBK, added while the main catalogue is shown")
        << 1 << gbk(header + good) << "no" << added << done.arg(2).arg(0) << "";
    QTest::newRow("UTF-8 with a byte order mark, LF line ends, a multi-line text")
        << 4 << "\xEF\xBB\xBF" + header + "粥类,山药粥,\"山药\n粳米\",熬,早服,\"健脾, 止泻\"\n"
        << "no"
        << personalEntries + Entries{{"粥类", "山药粥", "山药\n粳米", "熬", "早服", "健脾, 止泻"}}
        << done.arg(1).arg(0) << "";
    // Four rows: 红枣汤 is in the catalogue already and the second 清炒山药 repeats one from the file, so
    // 2 are added and 2 skipped. The texts x and 别的 must not replace the earlier ones.
    QTest::newRow("a category and name there already, and one twice in the file")
        << 4 << header + "汤类,红枣汤,别的,别的,别的,别的\r\n" + good + "菜类,清炒山药,x,x,x,x\r\n"
        << "no" << added << done.arg(2).arg(2) << "";
    // 红枣汤 is no duplicate here, since the old entries go: 1 added, 0 skipped.
    QTest::newRow("replacing the catalogue")
        << 4 << header + "汤类,红枣汤,新,新,新,新\r\n"
        << "yes" << Entries{{"汤类", "红枣汤", "新", "新", "新", "新"}} << done.arg(1).arg(0) << "";
    // The length counts GBK bytes: ten characters of two bytes and the x make 21. The good rows
    // before and after the bad one must not be stored either.
    QTest::newRow("a name of 21 bytes in the middle")
        << 4 << header + good + "汤类,十个字的名称正好二十x,a,b,c,d\r\n" + good << "none"
        << personalEntries << badLine.arg(4) << "第2个字段（名称）有21字节";
    QTest::newRow("a row of five fields in the middle")
        << 1 << header + good + "汤类,冬瓜汤,冬瓜,煮,温服\r\n" + good << "none" << personalEntries
        << badLine.arg(4) << "这一行有5个字段";
    QTest::newRow("an unterminated quote in the middle")
        << 4 << header + good + "汤类,\"冬瓜汤,冬瓜,煮,温服,利水\r\n"
        << "none" << personalEntries << badLine.arg(4) << "引号没有结束";
    // The byte FF occurs in neither UTF-8 nor GBK, so no reading of the whole file succeeds.
    QTest::newRow("GBK bytes broken in the middle")
        << 4 << gbk(header + good) + "汤类,冬瓜\xFF,冬瓜,煮,温服,利水\r\n" + gbk(good) << "none"
        << personalEntries << badLine.arg(4) << "既不是UTF-8也不是GBK";
    QTest::newRow("a header of three fields")
        << 4 << "分类,名称,原料\r\n" + good << "none" << personalEntries << badLine.arg(1)
        << "标题行有3个字段，应有6个";
    // A lone line end, because a csv of no bytes stands for the cancelled dialog.
    QTest::newRow("an empty file")
        << 4 << QByteArray("\r\n") << "none" << personalEntries << badLine.arg(1) << "没有标题行";
    // Only the file dialog is shown, so there is no last box to compare, and the empty details
    // match whatever that dialog has.
    QTest::newRow("the file dialog cancelled")
        << 4 << QByteArray() << "none" << personalEntries << ""
        << "";
}

void TestCatalogueTransfer::import()
{
    QFETCH(int, shown);
    QFETCH(QByteArray, csv);
    QFETCH(QString, answer);
    QFETCH(Entries, stored);
    QFETCH(QString, told);
    QFETCH(QString, details);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, personalEntries));
    h.clickNavigation(shown);
    const QString file = h.filePath("菜谱.csv");
    QVERIFY(writeFile(file, csv));
    // Taken after the switch of catalogue, so that only the import itself lies between the two
    // readings.
    const QByteArray before = readFile(h.filePath("wdsj.edb"));
    ui::Dialogs::clearShown();

    // Both the file and the answer have to be queued before the menu item is chosen, which runs
    // the whole import.
    ui::Dialogs::setNextInput(!csv.isEmpty(), file);
    if (answer == "yes" || answer == "no")
        ui::Dialogs::setNextAnswer(answer == "yes" ? ui::Dialogs::Yes : ui::Dialogs::No);
    h.chooseMenuItem("导入到我的家庭食疗…");

    const QVector<ui::Dialogs::Shown> boxes = ui::Dialogs::shown();
    QVERIFY(!boxes.isEmpty());
    QVERIFY(boxes.first().isInput); // the file dialog
    // Asked only about a file found good, and with 否 the default.
    const auto asked = std::find_if(boxes.begin(), boxes.end(), [](const ui::Dialogs::Shown& box) {
        return box.code == ui::Dialogs::YesNo;
    });
    // The "none" rows show that a bad file is refused before the question is put.
    QCOMPARE(asked != boxes.end(), answer != "none");
    if (asked != boxes.end())
        QCOMPARE(asked->defaultAnswer, ui::Dialogs::No);
    QCOMPARE(boxes.size() > 1 ? message(boxes.last().code, boxes.last().title, boxes.last().text)
                              : QString(),
             told);
    QVERIFY2(boxes.last().details.contains(details), qPrintable(boxes.last().details));

    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), sixFields(stored));
    // Stricter than comparing entries: a rewrite that stored the same entries but changed the file
    // would fail.
    if (stored == personalEntries)
        QCOMPARE(readFile(h.filePath("wdsj.edb")), before);
    // The tree shows the catalogue as it is now, whether shown then or later.
    if (shown != 4)
        h.clickNavigation(4);
    QCOMPARE(h.treeTexts(), treeOf(stored));
    // Hidden files are listed too, so a temporary or journal file left behind fails the test.
    QCOMPARE(QDir(h.filePath(".")).entryList(QDir::Files | QDir::Hidden),
             QStringList({"data.edb", "wdsj.edb", "菜谱.csv"}));
}

void TestCatalogueTransfer::largeImport_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("progressShown");

    // The limit from both sides: 1000 rows go without the box, 1001 bring it up.
    QTest::newRow("1000 rows: no progress box") << 1000 << false << false;
    QTest::newRow("1001 rows: a progress box") << 1001 << false << true;
    QTest::newRow("5000 rows, 取消 clicked") << 5000 << true << true;
}

// A file of more than 1,000 records shows its progress; 取消 leaves the
// catalogue as it was, byte for byte.
void TestCatalogueTransfer::largeImport()
{
    QFETCH(int, rows);
    QFETCH(bool, cancel);
    QFETCH(bool, progressShown);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, personalEntries));
    const QString file = h.filePath("菜谱.csv");
    QVERIFY(writeFile(file, header + manyRows(rows)));
    const QByteArray before = readFile(h.filePath("wdsj.edb"));

    bool sawProgress = false;
    QTimer watch;
    // Looks at the box while the import processes events, and remembers a sighting, since the box
    // is gone when the menu call returns.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = h.window().findChild<QProgressDialog*>("importProgress"))
            sawProgress = sawProgress || box->isVisible();
    });
    watch.start(0);
    if (cancel)
        cancelWhenProgressShows(h);
    ui::Dialogs::clearShown();
    ui::Dialogs::setNextInput(true, file);
    // No adds to the catalogue instead of replacing it; the counts below rely on that.
    ui::Dialogs::setNextAnswer(ui::Dialogs::No);
    h.chooseMenuItem("导入到我的家庭食疗…");

    QCOMPARE(sawProgress, progressShown);
    // The box must be deleted, not just hidden, since findChild finds hidden children as well.
    QVERIFY(!h.window().findChild<QProgressDialog*>("importProgress"));
    const Entries stored = MainWindowHarness::storedEntries("wdsj");
    if (cancel) {
        QCOMPARE(messages().last(),
                 message(64, "系统提示！", "导入已取消，“我的家庭食疗”没有改变。"));
        QCOMPARE(stored, sixFields(personalEntries));
        QCOMPARE(readFile(h.filePath("wdsj.edb")), before);
        QCOMPARE(h.treeTexts(), treeOf(personalEntries));
    } else {
        QCOMPARE(messages().last(), done.arg(rows).arg(0));
        QCOMPARE(stored.size(), personalEntries.size() + rows);
        // The last record carries the highest number, so the file's order was kept to its end.
        QCOMPARE(stored.last(), sixFields({{"导入类", QStringLiteral("条目%1").arg(rows), "原料",
                                            "制作", "服法", "功效"}})
                                    .first());
        // The personal entries take 4 tree rows and the new category one: 1000 imported rows make
        // 1005.
        QCOMPARE(h.treeTexts().size(), treeOf(personalEntries).size() + 1 + rows);
    }
}

void TestCatalogueTransfer::importRefusedReadOnly()
{
    MainWindowHarness h;
    // Only this flag makes the run read-only. The folder can still be written, as the CSV file
    // shows, so unchanged bytes below come from the program's refusal.
    h.state.readOnly = true;
    QVERIFY(editscript::startPersonal(h, personalEntries));
    const QString file = h.filePath("菜谱.csv");
    QVERIFY(writeFile(file, header + manyRows(3)));
    const QByteArray before = readFile(h.filePath("wdsj.edb"));
    ui::Dialogs::clearShown();
    ui::Dialogs::setNextInput(true, file);

    h.chooseMenuItem("导入到我的家庭食疗…");

    // The whole list is compared, so a further message would fail as well.
    QCOMPARE(messages(),
             QStringList{message(48, "注意！", "Vandrel正以只读方式运行，不能修改数据！")});
    QCOMPARE(readFile(h.filePath("wdsj.edb")), before);
}

// The file written is what vandrel-db export writes, byte for byte, and
// vandrel-db import reads it back into the same entries. A file there
// already is replaced, and nothing else is left in its folder.
void TestCatalogueTransfer::exportReadBackByTheTool()
{
    // What CSV quoting has to carry: commas, quotes, blanks at the ends, both kinds of line end
    // inside a field, an entry with only a category, and a character outside GBK.
    const Entries tricky{
        {"汤类", "红枣汤", "红枣, 枸杞", "\"煮\"", " 温服 ", "补血\r\n养颜"},
        {"汤类", "", "", "", "", ""},
        {"粥类", "小米粥", "小米\n粳米", "熬", "早服", "𠀀字"},
    };
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, tricky));
    // A folder of its own, so that the listing further down shows just what the export leaves.
    QDir out(h.filePath("导出"));
    QVERIFY(out.mkpath("."));
    const QString file = out.filePath("我的家庭食疗.csv");
    QVERIFY(writeFile(file, "旧的内容"));
    ui::Dialogs::clearShown();
    ui::Dialogs::setNextInput(true, file);

    h.chooseMenuItem("导出我的家庭食疗…");

    // The entry without a name counts as well.
    QCOMPARE(messages().last(), message(64, "系统提示！", "已导出3个条目。"));
    const fixture::ToolOutcome exported = fixture::runTool({"export", "wdsj"});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(readFile(file), exported.out);
    // Nothing, not even a byte order mark, comes before the header.
    QVERIFY(readFile(file).startsWith(header));
    QCOMPARE(out.entryList(QDir::Files | QDir::Hidden), QStringList{"我的家庭食疗.csv"});

    // Goes into a new alias, so that wdsj stays as the copy to compare with.
    const fixture::ToolOutcome imported =
        fixture::runTool({"import", "readback", QFile::encodeName(file).toStdString()});
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(MainWindowHarness::storedEntries("readback"),
             MainWindowHarness::storedEntries("wdsj"));
    // Compared with the source entries too: the two catalogues could agree and both have lost
    // something.
    QCOMPARE(MainWindowHarness::storedEntries("readback"), sixFields(tricky));
}

QTEST_MAIN(TestCatalogueTransfer)
#include "TestCatalogueTransfer.moc"
