#include "EditScript.h"

#include "Boxes.h"
#include "Dialogs.h"
#include "StoreFixture.h"
#include "TreeView.h"

#include <QTest>

using namespace harness;

namespace {

// Tree rows: 0 甲类, 1 甲一, 2 甲二, 3 乙类 (a category-only record), 4 乙一.
const Entries base = sixFields({
    {"甲类", "甲一", "原料一", "制作一", "服法一", "功效一"},
    {"甲类", "甲二", "原料二", "制作二", "服法二", "功效二"},
    {"乙类", "", "乙的原料", "", "", ""},
    {"乙类", "乙一", "原料三", "制作三", "服法三", "功效三"},
});

Entries with(Entries entries, int at, const Entry& entry)
{
    entries.insert(at, sixFields({entry}).first());
    return entries;
}

Entries replaced(Entries entries, int at, const Entry& entry)
{
    entries[at] = sixFields({entry}).first();
    return entries;
}

QString error(const QString& title, const QString& text)
{
    return message(16, title, text);
}

const QString duplicate = QStringLiteral("该食疗分类及食疗名称已经存在！");

} // namespace

class TestSave final : public QObject
{
    Q_OBJECT

private slots:
    void save_data();
    void save();
    void boxesPreparedByEachButton_data();
    void boxesPreparedByEachButton();
    void unchangedEditKeepsEveryByte();
    void staleSelectionWritesNothing_data();
    void staleSelectionWritesNothing();
};

void TestSave::save_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Entries>("after");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("focus"); // empty: not checked

    const QString first = "select 1;";
    // Outside an edit session 保存 is greyed out: the click does nothing.
    QTest::newRow("save before any operation") << first + "save" << QStringList{} << base << 1 << "";

    // 添加
    QTest::newRow("append")
        << first + "click 添加; type 8 丙类; type 7 丙一; type 9 第一行\n第二行; save"
        << QStringList{} << base + sixFields({{"丙类", "丙一", "第一行\n第二行"}}) << 1 << "";
    QTest::newRow("append a new category alone, trimmed")
        << first + "click 添加; type 8   丁类  ; save" << QStringList{}
        << base + sixFields({{"丁类"}}) << 1 << "";
    QTest::newRow("append an existing category without a name")
        << first + "click 添加; type 8 甲类; save" << QStringList{error("错误：", "请输入名称名!")}
        << base << 1 << "编辑框7";
    QTest::newRow("append without a category")
        << first + "click 添加; type 7 名; save" << QStringList{error("错误：", "请输入分类名")}
        << base << 1 << "编辑框7";
    QTest::newRow("append a duplicate, spaces trimmed")
        << first + "click 添加; type 8 甲类 ; type 7  甲二; save"
        << QStringList{error("错误", duplicate)} << base << 1 << "编辑框7";
    QTest::newRow("append saved twice")
        << first + "click 添加; type 8 丙类; type 7 丙一; save; save" << QStringList{}
        << base + sixFields({{"丙类", "丙一"}}) << 1 << "";

    // 编辑
    QTest::newRow("edit saved unchanged")
        << "select 2; click 编辑; save" << QStringList{} << base << 2 << "";
    QTest::newRow("edit a detail, trimmed")
        << "select 2; click 编辑; type 9  新原料 ; save" << QStringList{}
        << replaced(base, 1, {"甲类", "甲二", "新原料", "制作二", "服法二", "功效二"}) << 2 << "";
    QTest::newRow("edit into another entry's category and name")
        << "select 2; click 编辑; type 7 甲一; save" << QStringList{error("错误！", duplicate)}
        << base << 2 << "编辑框7";
    QTest::newRow("edit a category item into a new category")
        << "select 3; click 编辑; type 8 丙类; type 9 新的; save" << QStringList{}
        << replaced(base, 2, {"丙类", "", "新的"}) << 3 << "";
    // The run of 甲类 starts with the named entry 甲一, which keeps every byte:
    // the new category gets a record of its own before the run.
    QTest::newRow("edit a category item whose run starts with a named entry")
        << "select 0; click 编辑; type 8 丙类; type 9 新的; save" << QStringList{}
        << with(base, 0, {"丙类", "", "新的"}) << 0 << "";
    QTest::newRow("edit a category item into an existing category")
        << "select 3; click 编辑; type 8 甲类; save"
        << QStringList{error("错误：", "请输入名称名!")} << base << 3 << "";

    // 前插 and 后插
    QTest::newRow("insert before a name")
        << "select 2; click 前插; type 7 新; type 10 做法; save" << QStringList{}
        << with(base, 1, {"甲类", "新", "", "做法"}) << 2 << "";
    QTest::newRow("insert before record 1")
        << first + "click 前插; type 7 新; save" << QStringList{} << with(base, 0, {"甲类", "新"})
        << 1 << "";
    QTest::newRow("insert after a name") << "select 2; click 后插; type 7 新; save" << QStringList{}
                                         << with(base, 2, {"甲类", "新"}) << 2 << "";
    QTest::newRow("insert after a category's first record")
        << "select 3; click 后插; type 8 乙类; type 7 新; save" << QStringList{}
        << with(base, 3, {"乙类", "新"}) << 3 << "";
    QTest::newRow("insert before a category item: no category")
        << "select 3; click 前插; type 7 新; save" << QStringList{error("错误：", "请输入分类名")}
        << base << 3 << "编辑框7";
    QTest::newRow("insert before a category item, category typed")
        << "select 3; click 前插; type 8 丙类; type 7 新; save" << QStringList{}
        << with(base, 2, {"丙类", "新"}) << 3 << "";
    QTest::newRow("insert before a category item its own name")
        << "select 3; click 前插; type 8 丙类; type 7 乙类; save"
        << QStringList{error("错误！", "该食疗分类名存在！")} << base << 3 << "";
    QTest::newRow("insert a duplicate")
        << "select 2; click 后插; type 7 甲一; save" << QStringList{error("错误", duplicate)}
        << base << 2 << "编辑框7";
    // A completed save ends the session: the boxes take no more typing.
    QTest::newRow("insert saved twice")
        << "select 2; click 前插; type 7 新; save; type 7 又新; save" << QStringList{}
        << with(base, 1, {"甲类", "新"}) << 2 << "";
    QTest::newRow("insert clicked twice")
        << "select 2; click 前插; type 7 新; save; click 前插; type 7 又新; save" << QStringList{}
        << with(with(base, 1, {"甲类", "新"}), 1, {"甲类", "又新"}) << 2 << "";

    // After 查询 nothing is being edited.
    QTest::newRow("save after 查询")
        << "select 2; click 查询; type 9 改了; save" << QStringList{} << base << 2 << "";
}

void TestSave::save()
{
    QFETCH(QString, script);
    QFETCH(QStringList, messages);
    QFETCH(Entries, after);
    QFETCH(int, selected);
    QFETCH(QString, focus);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    QVERIFY(editscript::run(h, script));

    QCOMPARE(harness::messages(), messages);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), after);
    QCOMPARE(h.selectedRow(), selected);
    QCOMPARE(h.state.savedSelection, selected);
    if (!focus.isEmpty())
        QCOMPARE(h.focusName(), focus);
    // A refused save keeps what the user typed; a completed one shows the
    // entry now at the selected index.
    if (messages.isEmpty() && h.controls().tree->parent(selected) != -1) {
        const int record = h.controls().tree->itemData(selected);
        QCOMPARE(h.recipePanel(), panelOrder(after[record - 1]));
    }
}

void TestSave::boxesPreparedByEachButton_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("panel"); // 编辑框7 .. 编辑框12
    QTest::addColumn<bool>("nameEnabled");
    QTest::addColumn<bool>("categoryEnabled");

    // 旧的 was typed into 编辑框9 before the click: outside an edit session
    // the boxes are read-only, so it never reached the box.
    const QStringList empty(6, QString());
    QTest::newRow("添加") << 2 << "添加" << empty << true << true;
    QTest::newRow("编辑 on a name") << 2 << "编辑" << panelOrder(base[1]) << true << true;
    QTest::newRow("编辑 on a category") << 3 << "编辑" << empty << false << true;
    QTest::newRow("前插 on a name")
        << 2 << "前插" << QStringList{"", "甲类", "", "", "", ""} << true << false;
    // Next to a category item the user types the new entry's category.
    QTest::newRow("后插 on a category") << 3 << "后插" << empty << true << true;
}

void TestSave::boxesPreparedByEachButton()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QStringList, panel);
    QFETCH(bool, nameEnabled);
    QFETCH(bool, categoryEnabled);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    QVERIFY(editscript::run(
        h, QStringLiteral("select %1; type 9 旧的; click %2").arg(row).arg(button)));
    QCOMPARE(h.recipePanel(), panel);
    QCOMPARE(h.controls().boxes[7]->isEnabled(), nameEnabled);
    QCOMPARE(h.controls().boxes[8]->isEnabled(), categoryEnabled);
    QCOMPARE(h.focusName(), QStringLiteral("树型框1"));
    QCOMPARE(h.selectedRow(), row);

    // The flags last as long as the session: after 取消 both boxes are
    // enabled again, read-only like every box.
    QVERIFY(editscript::run(h, "cancel; select 1"));
    QVERIFY(h.controls().boxes[7]->isEnabled() && h.controls().boxes[8]->isEnabled());
    for (int n = 1; n <= 12; ++n)
        QVERIFY2(isBoxReadOnly(h.controls().boxes[n]), qPrintable(QString::number(n)));
}

void TestSave::unchangedEditKeepsEveryByte()
{
    // Texts as another system wrote them: CR LF line ends, a blank line.
    const Entries crlf = sixFields({{"甲类", "甲一", "一\r\n二\r\n\r\n三", "做\r\n法", "", "效"},
                                    {"甲类", "甲二", "单行\n两行", "", "", ""}});
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, crlf));
    QVERIFY(editscript::run(h, "select 1; click 编辑; save; select 2; click 编辑; save"));
    QCOMPARE(harness::messages(), QStringList());
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), crlf);

    // A changed text keeps the line ends its record used; a new entry's lines
    // end with a plain line feed.
    QVERIFY(editscript::run(h, "select 1; click 编辑; type 10 甲\n乙; save; click 添加; type 8 丙;"
                               " type 7 丙一; type 9 上\n下; save"));
    Entries expected = crlf;
    expected[0][3] = "甲\r\n乙";
    expected << sixFields({{"丙", "丙一", "上\n下"}});
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), expected);
}

void TestSave::staleSelectionWritesNothing_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");

    // Chosen in the personal catalogue, then item 4 selected in the main
    // catalogue's tree, and back: the switch ended the session, and index 4
    // names another tree's item.
    const QString away = "switch 1; select 4; switch 4;";
    QTest::newRow("编辑") << "select 2; click 编辑;" + away + " type 8 甲类; type 7 新; save"
                          << QStringList{};
    QTest::newRow("前插") << "select 2; click 前插;" + away + " type 7 新; save" << QStringList{};
    QTest::newRow("后插") << "select 2; click 后插;" + away + " type 7 新; save" << QStringList{};
    QTest::newRow("编辑, back without a selection")
        << "select 2; click 编辑; switch 1; switch 4; type 8 甲类; type 7 新; save"
        << QStringList{};
    // Back in the personal catalogue nothing is selected: 编辑 is greyed out.
    QTest::newRow("编辑 clicked again")
        << "select 2; click 编辑;" + away + " click 编辑; type 7 新; save" << QStringList{};
}

void TestSave::staleSelectionWritesNothing()
{
    QFETCH(QString, script);
    QFETCH(QStringList, messages);
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    const QByteArray before = fixture::fileBytes(h.filePath("wdsj.edb"));
    QVERIFY(editscript::run(h, script));

    QCOMPARE(harness::messages(), messages);
    QCOMPARE(fixture::fileBytes(h.filePath("wdsj.edb")), before);
    QCOMPARE(h.selectedRow(), -1);
    QVERIFY(!h.state.editSession);
    QCOMPARE(h.box(7), QString());
}

QTEST_MAIN(TestSave)
#include "TestSave.moc"
