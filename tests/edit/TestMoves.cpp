/*
 * Checks that 上移 and 下移 swap a name with its neighbour inside its category and keep file, tree,
 * panel and selection in step. The table-driven test compares the stored entries with the tree,
 * where each row also shows its record number, so a tree that looks right but points at the wrong
 * record fails. A second test reads the raw records to show that moving a name up and back down
 * alters none of their texts.
 */
#include "EditScript.h"

#include "StoreFixture.h"
#include "ToolBar.h"
#include "TreeView.h"

#include <QTest>

using namespace harness;

namespace {

// Each name of the tree, in display order, with the record its item stands for.
QStringList treeRows(const MainWindowHarness& h)
{
    // The record number is what tells a stale item from a correct one. A category carries the
    // number of its first record, so it shares it with that record's name when there is one, as in
    // 甲@1 and 一@1.
    QStringList rows;
    const ui::TreeView* tree = h.controls().tree;
    for (int i = 0; i < tree->count(); ++i)
        rows << QStringLiteral("%1@%2").arg(tree->text(i)).arg(tree->itemData(i));
    return rows;
}

} // namespace

class TestMoves final : public QObject
{
    Q_OBJECT

private slots:
    void moves_data();
    void moves();
    void upThenDownRestoresEveryByte();
};

void TestMoves::moves_data()
{
    QTest::addColumn<Entries>("before");
    QTest::addColumn<QString>("script");
    QTest::addColumn<Entries>("after");
    QTest::addColumn<QStringList>("tree"); // text@record per row afterwards
    QTest::addColumn<int>("selected");

    const Entries four =
        sixFields({{"甲", "一", "x1"}, {"甲", "二", "x2"}, {"甲", "三", "x3"}, {"乙", "四", "x4"}});
    // Two clicks take 一 from row 1 to row 3, the last of 甲; the other two change nothing, and 四 in
    // 乙 stays at record 4.
    QTest::newRow("down to the end of the category, never beyond")
        << four << "select 1; click 下移; click 下移; click 下移; click 下移"
        << sixFields(
               {{"甲", "二", "x2"}, {"甲", "三", "x3"}, {"甲", "一", "x1"}, {"乙", "四", "x4"}})
        << QStringList{"甲@1", "二@1", "三@2", "一@3", "乙@4", "四@4"} << 3;
    QTest::newRow("second name up beside a named first record")
        << four << "select 2; click 上移"
        << sixFields(
               {{"甲", "二", "x2"}, {"甲", "一", "x1"}, {"甲", "三", "x3"}, {"乙", "四", "x4"}})
        << QStringList{"甲@1", "二@1", "一@2", "三@3", "乙@4", "四@4"} << 1;
    QTest::newRow("first name can't move up")
        << four << "select 1; click 上移" << four
        << QStringList{"甲@1", "一@1", "二@2", "三@3", "乙@4", "四@4"} << 1;
    QTest::newRow("nothing selected after cancel")
        << four << "select 2; click 编辑; cancel; click 上移; click 下移" << four
        << QStringList{"甲@1", "一@1", "二@2", "三@3", "乙@4", "四@4"} << -1;

    // A record without a name inside a run (not made by editing) has no item.
    const Entries hidden = sixFields({{"甲", "一"}, {"甲", "", "无名"}, {"甲", "二"}});
    // 二 is row 2 but record 3. Moving up swaps it with the nameless record 2, so the tree reads
    // the same as before and only its number changes, from 3 to 2. The next row's second click
    // then passes 一.
    QTest::newRow("past a nameless record, the tree rebuilt")
        << hidden << "select 2; click 上移"
        << sixFields({{"甲", "一"}, {"甲", "二"}, {"甲", "", "无名"}})
        << QStringList{"甲@1", "一@1", "二@2"} << 2;
    QTest::newRow("past a nameless record, then past the name")
        << hidden << "select 2; click 上移; click 上移"
        << sixFields({{"甲", "二"}, {"甲", "一"}, {"甲", "", "无名"}})
        << QStringList{"甲@1", "二@1", "一@2"} << 1;
}

void TestMoves::moves()
{
    QFETCH(Entries, before);
    QFETCH(QString, script);
    QFETCH(Entries, after);
    QFETCH(QStringList, tree);
    QFETCH(int, selected);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, before));
    QVERIFY(editscript::run(h, script));
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), after);
    QCOMPARE(treeRows(h), tree);
    QCOMPARE(h.selectedRow(), selected);
    QCOMPARE(messages(), QStringList());
    if (selected >= 0) {
        QCOMPARE(h.state.savedSelection, selected);
        QCOMPARE(h.focusName(), QStringLiteral("树型框1"));
        // Records count from 1 and the list from 0, hence the minus one below.
        const int record = h.controls().tree->itemData(selected);
        QCOMPARE(h.recipePanel(), panelOrder(after[record - 1]));
    }
}

void TestMoves::upThenDownRestoresEveryByte()
{
    // Texts that saving would trim or convert: moves write them as read.
    const Entries raw = sixFields(
        {{"甲", " 一 ", "a\r\nb\r\n"}, {"甲", "二\t", " ", "\r\n"}, {"甲", "三", "全角　空格　"}});
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, raw));
    // Reads the records directly, separately from the window. It is closed while the script runs
    // and opened again to read what the moves left.
    CatalogueHandle reader;
    QVERIFY(reader.open("wdsj"));
    const std::vector<fixture::Record> before = fixture::readAll(reader);
    reader.close();

    QVERIFY(editscript::run(h, "select 3; click 上移; click 上移"));
    QCOMPARE(h.selectedRow(), 1);
    // At the top: 上移 and 上调 are disabled now.
    QVERIFY(h.controls().editToolBar->isButtonDisabled(4));
    QVERIFY(h.controls().editToolBar->isButtonDisabled(6));
    QVERIFY(editscript::run(h, "click 下移; click 下移"));
    QCOMPARE(h.selectedRow(), 3);
    QVERIFY(reader.open("wdsj"));
    QVERIFY(fixture::readAll(reader) == before);
}

QTEST_MAIN(TestMoves)
#include "TestMoves.moc"
