/*
 * Damages the field table of one catalogue file at a time with raw SQL, then runs the command-line
 * tool and the main window against that file. Each data row gives a catalogue, an SQL statement
 * and the wording expected from tool and window. The test body builds the databases, applies the
 * statement and keeps the resulting bytes, against which the file is compared after the tool runs
 * and again at the end. The closing test changes nothing but a field's name and expects check,
 * export, search and browsing to work as usual.
 */
#include "Catalogues.h"
#include "Dialogs.h"
#include "MainWindowHarness.h"
#include "StoreFixture.h"
#include "Text.h"
#include "ToolRun.h"

#include <QTest>
#include <QWidget>

using namespace harness;

// Files whose field table is not that of their catalogue's layout, met by
// `vandrel-db check`, `export` and `search` and by the program. Each is a
// damaged file: named, refused, never changed.
namespace {

const QString query = QStringLiteral("红枣");

using fixture::runTool;
using fixture::ToolOutcome;

// Every database of the folder, each with an entry the query finds.
bool makeDatabases()
{
    const Entries entry = {{"汤类", "红枣汤", "红枣", "煮", "喝", "补"}};
    // The main catalogue holds the single entry A / x, which the damaged-table test later clicks
    // and reads back from box 7. The chain stops at the first catalogue that can't be made.
    return MainWindowHarness::makeCatalogue("data", {{"A", "x"}}) &&
           MainWindowHarness::makeCatalogue("swsj", entry) &&
           MainWindowHarness::makeCatalogue("slys", entry) &&
           MainWindowHarness::makeCatalogue("wdsj", entry) &&
           MainWindowHarness::makeCatalogue("xksj", {{"红枣", "黄瓜", "说法"}});
}

QWidget* incompatibilityWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A window that exists but is hidden does not count as opened, so the result is null for
        // it too.
        if (widget->objectName() == "IncompatibilityWindow" && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Navigation button 1 .. 4 of a browsable catalogue.
int buttonOf(const std::string& alias)
{
    const auto& all = catalogues::browsable();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The list counts from 0 and the buttons from 1, so the entry at index 2 has button 3. An
        // alias that is not in the list gives 0, which is no button.
        if (all[i].alias == alias)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

} // namespace

class TestDamagedFieldTables final : public QObject
{
    Q_OBJECT

private slots:
    void damagedFieldTable_data();
    void damagedFieldTable();
    void renamedFieldsAccepted();
};

void TestDamagedFieldTables::damagedFieldTable_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("older"); // the file is of the older format
    // SQL run as it stands on the catalogue's file, past the program's own code.
    QTest::addColumn<QByteArray>("damage");
    // What the data tool and the program say, besides the file's name.
    QTest::addColumn<QString>("toolSays");
    // Only the part after the file name and the full-width colon, which the test puts in front
    // itself.
    QTest::addColumn<QString>("programSays");

    QTest::newRow("3 of 6 fields")
        << "swsj" << false << QByteArray("DELETE FROM fields WHERE num > 3")
        << "its field table has 3 fields where the catalogue's layout has 6"
        << "字段表有 3 个字段，应有 6 个";
    QTest::newRow("3 of 6 fields, older format")
        << "slys" << true << QByteArray("DELETE FROM fields WHERE num > 3")
        << "its field table has 3 fields where the catalogue's layout has 6"
        << "字段表有 3 个字段，应有 6 个";
    // The count stays at six here, so only a comparison of kinds can refuse the file. The next row
    // makes the opposite change, from memo to text.
    QTest::newRow("the name a memo")
        << "slys" << false << QByteArray("UPDATE fields SET kind = 12 WHERE num = 2")
        << "field 2 is a memo where the catalogue's layout has text"
        << "第 2 个字段是备注字段，应为文本字段";
    QTest::newRow("a memo made text")
        << "wdsj" << false << QByteArray("UPDATE fields SET kind = 10 WHERE num = 5")
        << "field 5 is text where the catalogue's layout has a memo"
        << "第 5 个字段是文本字段，应为备注字段";
    QTest::newRow("category length changed")
        << "wdsj" << false << QByteArray("UPDATE fields SET max_length = 30 WHERE num = 1")
        << "field 1 holds 30 bytes where the catalogue's layout holds 50"
        << "第 1 个字段的长度是 30 个字节，应为 50 个字节";
    // FF can't begin a GBK character. Number, kinds and lengths still match the layout, so the
    // name alone is the ground for refusal.
    QTest::newRow("name with bytes FF 80")
        << "swsj" << false << QByteArray("UPDATE fields SET name = X'FF80' WHERE num = 3")
        << "the name of field 3 is not GBK text"
        << "第 3 个字段的名称不是有效的文本";
    // This alias takes the test's other branch, through the menu instead of a navigation button.
    QTest::newRow("incompatibility table, 2 of 3 fields")
        << "xksj" << false << QByteArray("DELETE FROM fields WHERE num = 3")
        << "its field table has 2 fields where the catalogue's layout has 3"
        << "字段表有 2 个字段，应有 3 个";
}

void TestDamagedFieldTables::damagedFieldTable()
{
    QFETCH(QString, alias);
    QFETCH(bool, older);
    QFETCH(QByteArray, damage);
    QFETCH(QString, toolSays);
    QFETCH(QString, programSays);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeDatabases());
    const QString file = alias + ".edb";
    const QByteArray path = file.toUtf8();
    // Conversion comes before the damage, so that the statement acts on the field table of the
    // older format.
    QVERIFY(!older || fixture::makeOlderFormat(path.constData()));
    QVERIFY(fixture::rawExec(path.constData(), damage.constData()));
    // Taken after the damage: the damaged state is what has to survive, and a repair would fail
    // the test as much as a further change.
    const QByteArray before = fixture::fileBytes(file);
    // Reads the file anew at each call. A journal left beside it would show that SQLite had begun
    // a write and not finished it.
    const auto unchanged = [&] {
        return fixture::fileBytes(file) == before && !QFile::exists(file + "-journal");
    };
    const std::string name = alias.toStdString();

    const ToolOutcome checked = runTool({"check", name});
    // check reports the damage on standard output with exit code 1; export also ends with 1 but
    // writes to standard error, and search ends with 2.
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.out.startsWith(path + ": ") && checked.out.contains(toolSays.toUtf8()),
             checked.out.constData());
    QVERIFY(unchanged());

    const ToolOutcome exported = runTool({"export", name});
    QCOMPARE(exported.exitCode, 1);
    QVERIFY(exported.out.isEmpty());
    QVERIFY2(exported.err.contains("cannot open " + path) &&
                 exported.err.contains(toolSays.toUtf8()),
             exported.err.constData());
    QVERIFY(unchanged());

    // Alone and among all: no CSV, not even a header.
    for (const std::string& searched : {name, std::string("all")}) {
        // With "all", the intact catalogues hold entries that match the query, yet one damaged
        // file must keep the whole output empty.
        const ToolOutcome found = runTool({"search", searched, query.toStdString()});
        QCOMPARE(found.exitCode, 2);
        QVERIFY(found.out.isEmpty());
        QVERIFY2(found.err.contains("cannot search " + path + ": " + toolSays.toUtf8()),
                 found.err.constData());
    }
    QVERIFY(unchanged());

    QVERIFY(h.start());
    // Empties the record of boxes, so that the exact comparison below counts only the one raised
    // by opening the damaged catalogue.
    ui::Dialogs::clearShown();
    QString failure;
    if (name == catalogues::incompatibilityAlias) {
        h.chooseMenuItem("食物相克查询");
        // The window still appears although its database was refused; the failure is told in a
        // box.
        QVERIFY(incompatibilityWindow());
        failure = QStringLiteral("数据库打开错误，请重新启动软件，若有什么问题请致信于作者！！");
    } else {
        const catalogues::Catalogue* catalogue = catalogues::byAlias(name);
        QVERIFY(catalogue);
        h.clickNavigation(buttonOf(name));
        QVERIFY(h.items().isEmpty());
        // A catalogue without a failure text of its own uses the main catalogue's.
        const std::string_view text = catalogue->openFailure.empty()
                                          ? catalogues::mainCatalogue().openFailure
                                          : catalogue->openFailure;
        // A string_view need not end in a null byte, so its length is passed along.
        failure = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    QCOMPARE(messages(), QStringList{message(0, defaultTitle(), failure)});
    const ui::Dialogs::Shown box = ui::Dialogs::shown().last();
    // Note and details are joined before comparing, so the test leaves open which of the two holds
    // the text. For the first row the whole reads "swsj.edb：字段表有 3 个字段，应有 6 个".
    QCOMPARE(box.note + box.details, file + QStringLiteral("：") + programSays);
    // The refused file must not stay open behind the failed attempt.
    QVERIFY(!fixture::openCatalogueFiles().contains(file));

    // The program goes on, and the other catalogues open as before.
    QVERIFY(h.window().isVisible());
    h.clickNavigation(1);
    QCOMPARE(h.store.alias(), std::string("data"));
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("x"));
    for (const catalogues::Catalogue& other : catalogues::browsable()) {
        // "data" has just been checked, and another click on the damaged catalogue would raise a
        // second box and upset the count below.
        if (other.alias == name || other.alias == "data")
            continue;
        h.clickNavigation(buttonOf(std::string(other.alias)));
        QCOMPARE(h.store.alias(), std::string(other.alias));
        // One record gives two rows: its category and the entry under it.
        QCOMPARE(h.items().size(), 2);
    }
    QCOMPARE(messages().size(), 1);
    QVERIFY(unchanged());
}

// Only number, kinds and lengths are the layout's: files of earlier versions
// and catalogues imported from a CSV name their fields as they like.
void TestDamagedFieldTables::renamedFieldsAccepted()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeDatabases());
    // The name goes in as a hex literal because the table holds GBK bytes; written as plain text
    // in the statement it would be stored as UTF-8.
    const std::string renamed =
        "UPDATE fields SET name = X'" +
        QByteArray::fromStdString(text::utf8ToGbk("食品名称")).toHex().toStdString() +
        "' WHERE num = 2";
    QVERIFY(fixture::rawExec("swsj.edb", renamed.c_str()));

    const ToolOutcome checked = runTool({"check", "swsj"});
    QCOMPARE(checked.exitCode, 0);
    QCOMPARE(checked.out, QByteArray("ok: 1 records\n"));
    const ToolOutcome exported = runTool({"export", "swsj"});
    QCOMPARE(exported.exitCode, 0);
    // The header takes its second name from the file's field table, not from the layout.
    QVERIFY2(exported.out.startsWith("分类,食品名称,原料,"), exported.out.constData());
    const ToolOutcome found = runTool({"search", "swsj", query.toStdString()});
    QCOMPARE(found.exitCode, 0);
    QVERIFY2(found.out.startsWith("记录号,分类,食品名称,"), found.out.constData());

    QVERIFY(h.start());
    h.clickNavigation(2);
    QCOMPARE(h.items().size(), 2);
    QCOMPARE(messages(), QStringList());
}

QTEST_MAIN(TestDamagedFieldTables)
#include "TestDamagedFieldTables.moc"
