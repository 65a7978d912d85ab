/*
 * Drives the main window with edit scripts and checks what must stay unchanged: the file after a
 * refused or failed edit, the catalogues not being edited, the selection, and the reach of the Tab
 * key. A test builds its catalogues in the harness, starts the window on them, acts, and compares
 * files and screen with what was there before. Scripts pick tree rows, counted from 0 with
 * categories included, while records count from 1. Write failures are armed through a static call
 * on CatalogueHandle, outside any one window, so they have to be disarmed again.
 */
#include "EditScript.h"

#include "Dialogs.h"
#include "EditCommands.h"
#include "SaveEntry.h"
#include "StoreFixture.h"
#include "Text.h"
#include "TreeView.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using namespace harness;

namespace {

// One category of `count` generated entries: row 0 the category, rows 1 ..
// count its names.
Entries generated(int count)
{
    Entries entries;
    // Counting from 1 makes entry i both record i and tree row i, since row 0 is the category.
    for (int i = 1; i <= count; ++i) {
        Entry entry;
        for (const std::string& field : fixture::generatedEntry(i))
            entry << text::toQString(field);
        entries << entry;
    }
    return entries;
}

// Both limits count bytes, two to a Chinese character and one to a letter: 26 characters make 52
// bytes against 50, and 21 letters make 21 against 20.
const QString tooLongCategory = QStringLiteral("分类太长：最多25个汉字（50个字节）！");
const QString tooLongName = QStringLiteral("名称太长：最多10个汉字（20个字节）！");

} // namespace

// Qt Test runs the private slots as tests, once per row where a slot of the same name ending in
// _data exists.
class TestEditSafety final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void overlongTexts_data();
    void overlongTexts();
    void failedWriteUndoesTheAction_data();
    void failedWriteUndoesTheAction();
    void onlyThePersonalCatalogueIsWritten();
    void userCannotClearTheSelection();
    void focusNeverReachesCoveredControls();
};

// Qt Test calls this after each test function and data row, even when a QVERIFY has returned
// early. A write failure still armed would otherwise hit the next test; 0 disarms it.
void TestEditSafety::cleanup()
{
    CatalogueHandle::failWriteAfter(0);
}

// Most limits are tried from both sides: 25 characters are saved, 26 refused. A row refused at 保存
// names the box that must get the focus. The 上调 and 下调 rows type into no box, so their focus stays
// empty.
void TestEditSafety::overlongTexts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("focus"); // empty: not checked
    QTest::addColumn<bool>("written");

    const QString c25 = QString(25, QChar(u'长'));
    const QString c26 = QString(26, QChar(u'长'));
    const QString n10 = QString(10, QChar(u'名'));
    const QString n11 = QString(11, QChar(u'名'));
    const QString error = QStringLiteral("16|错误|");

    QTest::newRow("append, category of 26 characters")
        << "select 1; click 添加; type 8 " + c26 + "; type 7 名; save"
        << QStringList{error + tooLongCategory} << "编辑框8" << false;
    QTest::newRow("append, category of 25 characters")
        << "select 1; click 添加; type 8 " + c25 + "; type 7 名; save" << QStringList{} << ""
        << true;
    QTest::newRow("insert, name of 11 characters")
        << "select 1; click 前插; type 7 " + n11 + "; save" << QStringList{error + tooLongName}
        << "编辑框7" << false;
    QTest::newRow("insert, name of 10 characters")
        << "select 1; click 前插; type 7 " + n10 + "; save" << QStringList{} << "" << true;
    QTest::newRow("edit, name of 21 letters")
        << "select 2; click 编辑; type 7 abcdefghijklmnopqrstu; save"
        << QStringList{error + tooLongName} << "编辑框7" << false;
    QTest::newRow("edit, name of 20 letters")
        << "select 2; click 编辑; type 7 abcdefghijklmnopqrst; save" << QStringList{} << "" << true;
    // The length is checked on the answer to the prompt, before the confirming question, so the
    // script needs no "yes".
    QTest::newRow("promote to a name of 11 characters")
        << "select 2; input " + n11 + "; click 上调"
        << QStringList{"0|上调一层|请输入食疗名称！", error + tooLongName} << "" << false;
    QTest::newRow("demote into a category of 26 characters")
        << "select 0; input " + c26 + "; click 下调"
        << QStringList{"0|下调一层|请输入食疗分类名称！", error + tooLongCategory} << "" << false;
    // Row 4 is a category of 11 characters: its 22 bytes fit the 50 of a category but not the 20
    // of a name. The refusal comes without any prompt before it.
    QTest::newRow("demote a category too long for a name")
        << "select 4; click 下调"
        << QStringList{error + "该分类名超过10个汉字（20个字节），下调后不能作为名称！"} << ""
        << false;
}

void TestEditSafety::overlongTexts()
{
    QFETCH(QString, script);
    QFETCH(QStringList, messages);
    QFETCH(QString, focus);
    QFETCH(bool, written);

    // Rows: 0 甲, 1 一, 2 二, 3 三, 4 the long category, 5 四.
    const Entries before =
        sixFields({{"甲", "一"}, {"甲", "二"}, {"甲", "三"}, {QString(11, QChar(u'类')), "四"}});
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, before));
    QVERIFY(editscript::run(h, script));
    QCOMPARE(harness::messages(), messages);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj") != before, written);
    // The box number is the last digit of the focus name, which works for boxes 1 to 9 only. For
    // 编辑框7 the script is cut after "type 7 " and again at the next semicolon, which leaves the
    // typed name.
    if (!focus.isEmpty()) {
        QCOMPARE(h.focusName(), focus);
        // What the user typed is still there to be shortened.
        const QString typed =
            script.section(QStringLiteral("type %1 ").arg(focus.right(1)), 1).section(';', 0, 0);
        QCOMPARE(h.box(focus.right(1).toInt()), typed);
    }
}

void TestEditSafety::failedWriteUndoesTheAction_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("action");
    // Counted from 1 within the action. The numbers depend on how many writes the edit code makes
    // and in what order, so a change there moves the failure to a different step than the row's
    // name says.
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<QString>("message"); // code|title|text

    const QString added = QStringLiteral("16|错误：|添加记录失败！");
    const QString changed = QStringLiteral("16|记录错误|修改记录失败！");
    const QString deleted = QStringLiteral("16|记录错误|删除记录失败！");
    const QString append = "select 1; click 添加; type 8 新类; type 7 新名";
    const QString insert = "select 1; click 前插; type 7 新名; type 9 新的原料";
    // A 前插 at record 1 of 100: the record that makes room, the new entry
    // written into it, the commit.
    QTest::newRow("append") << append << "save" << 1 << added;
    QTest::newRow("append, commit") << append << "save" << 2 << added;
    QTest::newRow("insert, making room") << insert << "save" << 1 << changed;
    QTest::newRow("insert, the new entry") << insert << "save" << 2 << changed;
    QTest::newRow("insert, commit") << insert << "save" << 3 << changed;
    QTest::newRow("edit") << "select 3; click 编辑; type 7 改过的名"
                          << "save" << 1 << changed;
    QTest::newRow("move, second record") << "select 2"
                                         << "click 上移" << 2 << changed;
    // Promoting name 2 of 100 changes records 2 to 100, so write 50 fails with about half of them
    // done. The answers are part of the action, not the setup, because the action runs twice.
    QTest::newRow("promote, halfway") << "select 2"
                                      << "input 新名; yes; click 上调" << 50 << changed;
    QTest::newRow("demote, commit") << "select 0"
                                    << "input 新类; yes; click 下调" << 101 << changed;
    QTest::newRow("delete a name, pack") << "select 5"
                                         << "click 删除" << 2 << deleted;
    // Deleting one name has its pack at write 2; 100 records put the pack at 101 and the commit at
    // 102.
    QTest::newRow("delete a category, commit") << "select 0"
                                               << "click 删除" << 102 << deleted;
}

// File, tree, panel and selection are recorded between setup and action, and the failed action
// must leave all four as they were. The file is compared byte for byte, so writes that succeeded
// before the failing one have to be undone too.
void TestEditSafety::failedWriteUndoesTheAction()
{
    QFETCH(QString, setup);
    QFETCH(QString, action);
    QFETCH(int, failingWrite);
    QFETCH(QString, message);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, generated(100)));
    QVERIFY(editscript::run(h, setup));
    const QByteArray file = fixture::fileBytes("wdsj.edb");
    const QStringList tree = h.treeTexts();
    const QStringList panel = h.recipePanel();
    const int selected = h.selectedRow();
    ui::Dialogs::clearShown();

    // Armed after the setup, so that counting starts at the action's first write.
    CatalogueHandle::failWriteAfter(failingWrite);
    QVERIFY(editscript::run(h, action));
    CatalogueHandle::failWriteAfter(0);

    const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
    QVERIFY(!shown.isEmpty());
    // Prompts and questions may come before the failure, so only the last message is compared.
    QCOMPARE(harness::messages().last(), message);
    QVERIFY2(shown.last().details.contains("wdsj.edb") && shown.last().details.contains("测试故障"),
             qPrintable(shown.last().details));
    QCOMPARE(fixture::fileBytes("wdsj.edb"), file);
    QCOMPARE(h.treeTexts(), tree);
    QCOMPARE(h.recipePanel(), panel);
    QCOMPARE(h.selectedRow(), selected);

    // The program goes on: the same action now succeeds.
    ui::Dialogs::clearShown();
    // The setup isn't repeated: the selection, or the edit session with its typed text, must have
    // survived the failure.
    QVERIFY(editscript::run(h, action));
    QVERIFY(!harness::messages().contains(message));
    QVERIFY(fixture::fileBytes("wdsj.edb") != file);
}

void TestEditSafety::onlyThePersonalCatalogueIsWritten()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    const Entries entries = sixFields({{"甲", "一"}, {"甲", "二"}, {"乙", "三"}});
    QVERIFY(h.makeCatalogue("data", entries));
    QVERIFY(h.makeCatalogue("wdsj", entries));
    QVERIFY(h.makeCatalogue("xksj", {{"鸡蛋", "豆浆", "说法"}}));
    QVERIFY(h.start());

    // The main catalogue is shown: no handler writes it, whatever reaches it.
    const QByteArray data = fixture::fileBytes("data.edb");
    QVERIFY(h.clickItem(2));
    h.fillBoxes("新", 7, 12);
    // The handlers are called directly, without going through the toolbar, and a save follows each
    // button in case that button started an edit.
    for (int button = 0; button <= 8; ++button) {
        onEditToolbarClick(h.browsing(), button);
        saveEdit(h.browsing());
    }
    QCOMPARE(fixture::fileBytes("data.edb"), data);
    QCOMPARE(harness::messages(), QStringList());

    // The personal catalogue is shown while another window has its own
    // database open: the edits still go to the personal catalogue.
    h.clickNavigation(4);
    CatalogueHandle otherWindow(&h.handles);
    QVERIFY(otherWindow.open("xksj"));
    const QByteArray other = fixture::fileBytes("xksj.edb");
    QVERIFY(editscript::run(h, "select 2; click 添加; type 8 丙; type 7 四; save"));
    // Opened again so that the deletion, too, comes right after another database was opened.
    QVERIFY(otherWindow.open("xksj"));
    QVERIFY(editscript::run(h, "select 1; click 删除"));
    QCOMPARE(fixture::fileBytes("xksj.edb"), other);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"),
             sixFields({{"甲", "二"}, {"乙", "三"}, {"丙", "四"}}));
}

void TestEditSafety::userCannotClearTheSelection()
{
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, sixFields({{"甲", "一"}, {"甲", "二"}})));
    QVERIFY(h.clickItem(2));
    ui::TreeView* tree = h.controls().tree;
    const QRect place = tree->visualRect(h.items()[2]);
    // In Qt a click with Ctrl held can deselect the selected item. visualRect() gives viewport
    // coordinates, so the viewport is what gets the click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier, place.center());
    QCOMPARE(h.selectedRow(), 2);
    QCOMPARE(h.state.savedSelection, 2);

    QVERIFY(editscript::run(h, "click 编辑; type 9 改了; save"));
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"),
             sixFields({{"甲", "一"}, {"甲", "二", "改了"}}));
}

void TestEditSafety::focusNeverReachesCoveredControls()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", sixFields({{"甲", "一"}})));
    QVERIFY(h.makeCatalogue("swsj", sixFields({{"甲", "一"}})));
    QVERIFY(h.makeCatalogue("wdsj", sixFields({{"甲", "一"}})));
    QVERIFY(h.start());
    QCOMPARE(h.focusName(), QStringLiteral("树型框1"));

    // Every control Tab reaches, going round the window twice.
    auto reached = [&h] {
        // Each key goes to the widget focused at that moment, so every step continues from the
        // last one. The set absorbs the repeats of the second round.
        QSet<QString> names;
        for (int i = 0; i < 60; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << h.focusName();
        }
        return names;
    };
    const QSet<QString> foodControls{"编辑框1", "编辑框2", "编辑框3", "编辑框4",
                                     "编辑框5", "编辑框6", "按钮2",   "按钮3"};
    const QSet<QString> searchControls{"编辑框13", "查询名称", "按钮1"};

    QSet<QString> names = reached(); // main catalogue: the recipe panel covers the food panel
    QVERIFY(!names.intersects(foodControls));
    QVERIFY(names.contains("查询名称") && names.contains("编辑框9"));

    h.clickNavigation(2); // foods: the food panel's boxes, never its 保存 and 取消
    names = reached();
    QVERIFY(names.contains("编辑框1") && names.contains("编辑框6"));
    QVERIFY(!names.contains("按钮2") && !names.contains("按钮3"));

    h.clickNavigation(4); // personal: the edit toolbar covers the search group
    names = reached();
    QVERIFY(!names.intersects(searchControls));
    QVERIFY(!names.intersects(foodControls));
    // Outside an edit session 保存 is greyed out and takes no focus.
    QVERIFY(names.contains("编辑框7") && !names.contains("按钮4"));
    QVERIFY(h.clickItem(1));
    QVERIFY(editscript::run(h, "click 编辑"));
    QVERIFY(reached().contains("按钮4"));

    QVERIFY(h.clickItem(1));
    // 查询 uncovers the search group, so its name box can be reached again while the personal
    // catalogue is still shown.
    QVERIFY(editscript::run(h, "click 查询"));
    names = reached();
    QVERIFY(names.contains("查询名称"));
}

QTEST_MAIN(TestEditSafety)
#include "TestEditSafety.moc"
