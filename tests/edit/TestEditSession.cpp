#include "Boxes.h"
#include "Dialogs.h"
#include "EditButtons.h"
#include "EditCommands.h"
#include "EditScript.h"
#include "StoreFixture.h"
#include "ToolBar.h"
#include "TreeView.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTest>

using namespace harness;

namespace {

// Tree rows: 0 甲类, 1 甲一, 2 甲二, 3 乙类, 4 乙一.
const Entries base = sixFields({
    {"甲类", "甲一", "原料一"},
    {"甲类", "甲二", "原料二"},
    {"乙类", "乙一", "原料三"},
});

const QString plain = QStringLiteral("我的家庭食疗：");

// What the screen says of the session: the caption, whether 保存 and 取消 can
// be clicked, and which of the twelve boxes take typing.
QString sessionShown(const MainWindowHarness& h)
{
    const MainControls& c = h.controls();
    QString typable;
    for (int n = 1; n <= 12; ++n) {
        if (!isBoxReadOnly(c.boxes[n]))
            typable += QString::number(n) + ' ';
    }
    const bool buttons = c.recipeSave->isEnabled() && c.recipeCancel->isEnabled();
    const bool greyed = !c.recipeSave->isEnabled() && !c.recipeCancel->isEnabled();
    return c.recipePanel->title() + '|' +
           (buttons  ? QStringLiteral("保存 取消")
            : greyed ? QStringLiteral("-")
                     : QStringLiteral("?")) +
           '|' + typable.trimmed();
}

const QString closed = plain + "|-|";

QString open(const QString& status)
{
    return plain + status + "|保存 取消|7 8 9 10 11 12";
}

} // namespace

// An edit session starts with 添加, 编辑, 前插 or 后插 and ends with a 保存
// that succeeds, 取消, a selection change or a switch of catalogue. Outside
// one nothing typed reaches a box and 保存 writes nothing.
class TestEditSession final : public QObject
{
    Q_OBJECT

private slots:
    void session_data();
    void session();
    void buttonWithoutSelectionSaysSo();
};

void TestEditSession::session_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Entries>("after"); // empty: the file is unchanged, byte for byte
    QTest::addColumn<QString>("shown"); // sessionShown() at the end
    QTest::addColumn<QString>("name");  // 编辑框7 at the end

    QTest::newRow("none at start") << "select 2" << QStringList{} << Entries{} << closed << "甲二";
    QTest::newRow("typed without a click") << "select 2; type 9 改了; type 7 改名; save"
                                           << QStringList{} << Entries{} << closed << "甲二";
    QTest::newRow("typed, then a switch asks nothing")
        << "select 2; type 9 改了; switch 1; switch 4" << QStringList{} << Entries{} << closed
        << "";

    QTest::newRow("添加") << "select 1; click 添加" << QStringList{} << Entries{}
                          << open("正在添加新条目") << "";
    QTest::newRow("编辑 a name") << "select 2; click 编辑" << QStringList{} << Entries{}
                                 << open("正在编辑“甲二”") << "甲二";
    QTest::newRow("编辑 a category")
        << "select 3; click 编辑" << QStringList{} << Entries{} << open("正在编辑“乙类”") << "";
    QTest::newRow("前插") << "select 1; click 前插" << QStringList{} << Entries{}
                          << open("正在“甲一”之前插入") << "";
    QTest::newRow("后插") << "select 3; click 后插" << QStringList{} << Entries{}
                          << open("正在“乙类”之后插入") << "";

    // The trap: after 后插 and its 保存, another entry changed and saved.
    Entries inserted = base;
    inserted.insert(2, sixFields({{"甲类", "新"}}).first());
    QTest::newRow("后插 saved, then another item typed into")
        << "select 2; click 后插; type 7 新; save; select 1; type 7 改名; save" << QStringList{}
        << inserted << closed << "甲一";
    QTest::newRow("a refused 保存 keeps the session")
        << "select 1; click 添加; type 7 名; save"
        << QStringList{message(16, "错误：", "请输入分类名")} << Entries{} << open("正在添加新条目")
        << "名";
    QTest::newRow("a duplicate keeps the session")
        << "select 2; click 后插; type 7 甲一; save"
        << QStringList{message(16, "错误", "该食疗分类及食疗名称已经存在！")} << Entries{}
        << open("正在“甲二”之后插入") << "甲一";
    QTest::newRow("a refused 保存 corrected")
        << "select 1; click 添加; type 7 名; save; type 8 丙类; save"
        << QStringList{message(16, "错误：", "请输入分类名")} << base + sixFields({{"丙类", "名"}})
        << closed << "甲一";
    QTest::newRow("取消 ends it") << "select 2; click 编辑; type 9 改了; cancel; type 9 又改; save"
                                  << QStringList{} << Entries{} << closed << "";
    QTest::newRow("a selection change ends it")
        << "select 2; click 编辑; type 9 改了; select 1; type 9 又改; save" << QStringList{}
        << Entries{} << closed << "甲一";
    QTest::newRow("a switch ends it, 否 drops the text")
        << "select 2; click 编辑; type 9 改了; no; switch 1; switch 4; type 9 又改; save"
        << QStringList{message(51, "注意！", "当前条目已修改，是否保存？")} << Entries{} << closed
        << "";
    QTest::newRow("查询 ends it") << "select 2; click 编辑; click 查询; type 9 改了; save"
                                  << QStringList{} << Entries{} << closed << "甲二";
    QTest::newRow("a move ends it")
        << "select 2; click 编辑; click 上移" << QStringList{}
        << sixFields(
               {{"甲类", "甲二", "原料二"}, {"甲类", "甲一", "原料一"}, {"乙类", "乙一", "原料三"}})
        << closed << "甲二";
}

void TestEditSession::session()
{
    QFETCH(QString, script);
    QFETCH(QStringList, messages);
    QFETCH(Entries, after);
    QFETCH(QString, shown);
    QFETCH(QString, name);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    const QByteArray before = fixture::fileBytes(h.filePath("wdsj.edb"));
    QVERIFY(editscript::run(h, script));

    QCOMPARE(harness::messages(), messages);
    if (after.isEmpty())
        QCOMPARE(fixture::fileBytes(h.filePath("wdsj.edb")), before);
    else
        QCOMPARE(MainWindowHarness::storedEntries("wdsj"), after);
    QCOMPARE(sessionShown(h), shown);
    QCOMPARE(h.box(7), name);
}

void TestEditSession::buttonWithoutSelectionSaysSo()
{
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    QVERIFY(editscript::run(h, "select 2; click 编辑; cancel"));
    ui::Dialogs::clearShown();
    const QByteArray before = fixture::fileBytes(h.filePath("wdsj.edb"));
    // 取消 rebuilt the tree with nothing selected, and the switch's tree is
    // a new one: the buttons that act on an item are greyed out, and one
    // reached all the same says what is missing.
    h.clickNavigation(1);
    h.clickNavigation(4);
    for (int button = Edit; button <= Delete; ++button) {
        QVERIFY(h.controls().editToolBar->isButtonDisabled(button));
        onEditToolbarClick(h.browsing(), button);
    }
    QCOMPARE(harness::messages(),
             QStringList(Delete - Edit + 1, message(16, "错误！", "请先在目录中选择一个条目！")));
    QCOMPARE(fixture::fileBytes(h.filePath("wdsj.edb")), before);
    QCOMPARE(sessionShown(h), closed);
}

QTEST_MAIN(TestEditSession)
#include "TestEditSession.moc"
