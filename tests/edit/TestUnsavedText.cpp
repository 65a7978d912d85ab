/*
 * Runs an edit script against a two-entry personal catalogue, then performs one action that would
 * discard typed text, and checks the boxes shown, the stored entries and the state of the window.
 * Each data row gives the script, the action, the answer to the save question and the expected
 * outcome. The answers are set before the action starts, because the boxes come up while it runs.
 * The panel contents are captured between script and action, so that a cancelled action can be
 * compared with what was typed.
 */
#include "EditScript.h"

#include "Dialogs.h"

#include <QTest>

using namespace harness;

namespace {

// Tree rows: 0 甲类, 1 甲一, 2 甲二.
const Entries base = sixFields({
    {"甲类", "甲一", "原料一"},
    {"甲类", "甲二", "原料二"},
});

const QString question = message(51, "注意！", "当前条目已修改，是否保存？");

} // namespace

// Text typed for an edit and not saved is asked about before anything throws
// it away: the end of the program, a switch of catalogue, a refresh.
class TestUnsavedText final : public QObject
{
    Q_OBJECT

private slots:
    void askedBeforeItIsLost_data();
    void askedBeforeItIsLost();
};

void TestUnsavedText::askedBeforeItIsLost_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("action"); // close, 退出, switch, 刷新, 数据恢复 (answered Yes)
    QTest::addColumn<int>("answer");     // to the question, when it comes
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("done"); // the window closed, or the catalogue switched or rebuilt
    QTest::addColumn<Entries>("after");

    const QString edited = "select 2; click 编辑; type 9 新原料";
    Entries changed = base;
    // Tree row 2 is record index 1, because row 0 is the category item; box 9 fills field 2, after
    // category and name.
    changed[1][2] = "新原料";
    const QString added = "select 1; click 添加; type 8 乙类; type 7 乙一";
    // The new entry is expected at the end, although row 1 is selected when 添加 is clicked.
    const Entries appended = base + sixFields({{"乙类", "乙一"}});
    const int yes = ui::Dialogs::Yes;
    const int no = ui::Dialogs::No;
    const int cancel = ui::Dialogs::Cancel;

    QTest::newRow("close, 是 saves, then closes")
        << edited << "close" << yes << QStringList{question} << true << changed;
    QTest::newRow("close, 否 closes") << edited << "close" << no << QStringList{question} << true
                                      << base;
    QTest::newRow("close, 取消 keeps it open")
        << edited << "close" << cancel << QStringList{question} << false << base;
    QTest::newRow("退出, 是 appends") << added << "退出" << yes << QStringList{question} << true
                                      << appended;
    QTest::newRow("退出, 取消") << added << "退出" << cancel << QStringList{question} << false
                                << base;
    // Only a name is typed, so answering Yes leads to a second box refusing the save, and closing
    // must then be abandoned.
    QTest::newRow("close, 是 but the save is refused: stays open")
        << "select 1; click 添加; type 7 乙一" << "close" << yes
        << QStringList{question, message(16, "错误：", "请输入分类名")} << false << base;
    QTest::newRow("switch, 是") << edited << "switch" << yes << QStringList{question} << true
                                << changed;
    QTest::newRow("switch, 否") << added << "switch" << no << QStringList{question} << true << base;
    QTest::newRow("switch, 取消") << added << "switch" << cancel << QStringList{question} << false
                                  << base;
    QTest::newRow("刷新, 取消") << edited << "刷新" << cancel << QStringList{question} << false
                                << base;
    QTest::newRow("刷新, 否") << edited << "刷新" << no << QStringList{question} << true << base;
    // A restore ends the program: asked once the restore itself is confirmed.
    QTest::newRow("数据恢复, 取消")
        << edited << "数据恢复" << cancel << QStringList{question} << false << base;
    QTest::newRow("数据恢复, 否")
        << edited << "数据恢复" << no << QStringList{question} << true << base;

    // Nothing to ask.
    QTest::newRow("nothing typed") << "select 2; click 编辑"
                                   << "close" << cancel << QStringList{} << true << base;
    // The box ends up holding the stored 原料二 again, so what counts is a difference in text, not
    // that typing took place. Cancel is set as the answer so that a question asked here would stop
    // the close and fail the row.
    QTest::newRow("typing undone") << "select 2; click 编辑; type 9 新; type 9 原料二"
                                   << "close" << cancel << QStringList{} << true << base;
    // The script's own save stores the change here, not an answer to the question.
    QTest::newRow("saved already") << edited + "; save"
                                   << "close" << cancel << QStringList{} << true << changed;
    QTest::newRow("cancelled") << edited + "; cancel"
                               << "close" << cancel << QStringList{} << true << base;
    QTest::newRow("typed without a click: the boxes are read-only")
        << "select 2; type 9 新" << "switch" << yes << QStringList{} << true << base;
    QTest::newRow("typed after 查询, which edits nothing")
        << "select 2; click 查询; type 9 新" << "close" << cancel << QStringList{} << true << base;
}

void TestUnsavedText::askedBeforeItIsLost()
{
    QFETCH(QString, script);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, done);
    QFETCH(Entries, after);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    // The backup is made before the script runs, so it holds the base entries and none of the
    // typed text.
    if (action == "数据恢复")
        h.chooseMenuItem("数据备份");
    QVERIFY(editscript::run(h, script));
    const QStringList typed = h.recipePanel();
    // Drops boxes recorded during setup, so that only those raised by the action are compared.
    ui::Dialogs::clearShown();
    if (action == "数据恢复")
        ui::Dialogs::setNextAnswer(ui::Dialogs::Yes);
    // For 数据恢复 this is the second answer set: the Yes above goes to the restore's confirmation,
    // this one to the save question.
    ui::Dialogs::setNextAnswer(ui::Dialogs::Answer(answer));

    if (action == "close")
        h.window().close();
    else if (action == "退出")
        h.chooseMenuItem("退出");
    else if (action == "switch")
        h.clickNavigation(1);
    else if (action == "数据恢复")
        h.chooseMenuItem(action);
    else
        h.clickToolbarSlot(2);

    QStringList shown = harness::messages();
    if (action == "数据恢复") {
        // The restore's own question first; and after the restore, its two boxes.
        QVERIFY(!shown.isEmpty() && shown.takeFirst().contains("确实要恢复吗？"));
        // With the confirmation already taken off, the list is the save question followed by the
        // restore's two boxes; only the first is kept.
        if (done)
            shown = shown.mid(0, 1);
    }
    QCOMPARE(shown, messages);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), after);
    const bool closing = action == "close" || action == "退出" || action == "数据恢复";
    // 刷新 matches neither branch; its effect shows only in the panel checks below.
    if (closing)
        QCOMPARE(h.window().isVisible(), !done);
    else if (action == "switch")
        QCOMPARE(h.state.openCatalogue, std::string(done ? "data" : "wdsj"));
    if (!done) {
        // Kept: the boxes hold what was typed, and the tree is as it was.
        QCOMPARE(h.recipePanel(), typed);
        // The expected row is read from the script: "select 2; click 编辑" gives "select 2", then
        // "2". Scripts must therefore begin with a select command.
        QCOMPARE(h.selectedRow(), script.section(';', 0, 0).section(' ', 1).toInt());
    } else if (!closing) {
        // After a switch or a refresh the six boxes are empty, whether the text was saved or
        // dropped.
        QCOMPARE(h.recipePanel(), QStringList(6, QString()));
    }
}

QTEST_MAIN(TestUnsavedText)
#include "TestUnsavedText.moc"
