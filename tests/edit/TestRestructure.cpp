/*
 * Checks the three actions that change the structure of the personal catalogue: 上调 turns a name
 * into a category, 下调 turns a category into a name, and 删除 removes either. Categories have no
 * records of their own; they are runs of records with the same first field, so these actions
 * rewrite or remove whole runs. Each row gives the entries before, a script with the answers to
 * the dialogs, and the messages, entries, tree and selection expected after it.
 */
#include "EditScript.h"

#include "TreeView.h"

#include <QTest>

using namespace harness;

namespace {

// This helper and the next two build the expected strings in the form harness::messages() returns,
// so wording, title and code must match the dialogs exactly.
QString error(const QString& text)
{
    return message(16, "错误！", text);
}

QString inputBox(const QString& title, const QString& prompt)
{
    return message(0, title, prompt);
}

QString question(const QString& text)
{
    return message(52, "注意！", text);
}

const QString promotePrompt = inputBox("上调一层", "请输入食疗名称！");
const QString promoteQuestion =
    question("如果该名称上调一层，则其下所有名称均将变成该名称的名称，上调吗？");
const QString demotePrompt = inputBox("下调一层", "请输入食疗分类名称！");
const QString demoteQuestion =
    question("如果该分类下调一层，则其所有名称均将变成新分类的名称，下调吗？");
const QString deleteCategory = question("这是食疗分类，如果删除，其子食疗名称将全部删除，删除吗？");
const QString deleteName = question("确实要将该食疗名称删除吗？");

} // namespace

class TestRestructure final : public QObject
{
    Q_OBJECT

private slots:
    void restructure_data();
    void restructure();
};

void TestRestructure::restructure_data()
{
    QTest::addColumn<Entries>("before");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<Entries>("after");
    QTest::addColumn<QStringList>("tree"); // names indented under their category
    // A cancelled prompt or a question answered No can still expect a row here, which also
    // requires the focus on the tree. Refusals with an error use -1.
    QTest::addColumn<int>("selected");     // -1: the selection stays as it was

    // 上调
    const Entries kabd = sixFields({{"K", "A", "a"}, {"K", "B", "b"}, {"K", "D", "d"}});
    // B, at record 2, becomes the category of its own record and of D below it, while A stays in
    // K. The record of B needs a new name, which is E, and keeps its text b. Row 2 is now the
    // category B.
    QTest::newRow("promote") << kabd << "select 2; input E; yes; click 上调"
                             << QStringList{promotePrompt, promoteQuestion}
                             << sixFields({{"K", "A", "a"}, {"B", "E", "b"}, {"B", "D", "d"}})
                             << QStringList{"K", "  A", "B", "  E", "  D"} << 2;
    // Refused before the prompt, so no input is scripted and the error is the only message.
    QTest::newRow("promote onto an existing category")
        << kabd + sixFields({{"B", "x"}}) << "select 2; click 上调"
        << QStringList{error("以该食疗名称名为名的分类已存在！请先改名再上调")}
        << kabd + sixFields({{"B", "x"}}) << QStringList{"K", "  A", "  B", "  D", "B", "  x"}
        << -1;
    QTest::newRow("promote cancelled")
        << kabd << "select 2; input-cancel; click 上调" << QStringList{promotePrompt} << kabd
        << QStringList{"K", "  A", "  B", "  D"} << 2;
    QTest::newRow("promote answered No") << kabd << "select 2; input E; no; click 上调"
                                         << QStringList{promotePrompt, promoteQuestion} << kabd
                                         << QStringList{"K", "  A", "  B", "  D"} << 2;
    // The answer consists of spaces only, full-width ones among them, and counts as empty.
    QTest::newRow("promote to a blank name")
        << kabd << "select 2; input 　 ; click 上调"
        << QStringList{promotePrompt, error("食疗名称不能为空！")} << kabd
        << QStringList{"K", "  A", "  B", "  D"} << -1;

    // 下调
    const Entries kxy = sixFields({{"K", "", "k"}, {"K", "X"}, {"K", "Y"}});
    // The first record of K has no name, so the old category name K goes into it with the text k
    // kept. No record is added: three before, three after.
    QTest::newRow("demote into a new category")
        << kxy << "select 0; input N; yes; click 下调" << QStringList{demotePrompt, demoteQuestion}
        << sixFields({{"N", "K", "k"}, {"N", "X"}, {"N", "Y"}})
        << QStringList{"N", "  K", "  X", "  Y"} << 0;
    // A named first record keeps its name and texts: the old category becomes
    // a name of its own, in a new record in front of the run.
    QTest::newRow("demote a category whose first record is named")
        << sixFields({{"K", "W", "w"}, {"K", "Z"}}) << "select 0; input N; yes; click 下调"
        << QStringList{demotePrompt, demoteQuestion}
        << sixFields({{"N", "K"}, {"N", "W", "w"}, {"N", "Z"}})
        << QStringList{"N", "  K", "  W", "  Z"} << 0;
    // N is the category directly above, so the run joins it. K becomes a name at row 2, the same
    // index the category had.
    QTest::newRow("demote a named first record onto the category above")
        << sixFields({{"N", "n"}, {"K", "W", "w"}}) << "select 2; input N; yes; click 下调"
        << QStringList{demotePrompt, demoteQuestion}
        << sixFields({{"N", "n"}, {"N", "K"}, {"N", "W", "w"}})
        << QStringList{"N", "  n", "  K", "  W"} << 2;
    QTest::newRow("demote onto the end of the category above")
        << sixFields({{"N", "n"}}) + kxy << "select 2; input N; yes; click 下调"
        << QStringList{demotePrompt, demoteQuestion}
        << sixFields({{"N", "n"}, {"N", "K", "k"}, {"N", "X"}, {"N", "Y"}})
        << QStringList{"N", "  n", "  K", "  X", "  Y"} << 2;
    QTest::newRow("demote onto the front of the category below")
        << kxy + sixFields({{"N", "n"}}) << "select 0; input N; yes; click 下调"
        << QStringList{demotePrompt, demoteQuestion}
        << sixFields({{"N", "K", "k"}, {"N", "X"}, {"N", "Y"}, {"N", "n"}})
        << QStringList{"N", "  K", "  X", "  Y", "  n"} << 0;
    QTest::newRow("demote under a category without names")
        << sixFields({{"N", ""}}) + kxy << "select 1; input N; click 下调"
        << QStringList{demotePrompt, error("该食疗分类为单独分类！请先插入子项目后再下调！")}
        << sixFields({{"N", ""}}) + kxy << QStringList{"N", "K", "  X", "  Y"} << -1;
    // Only a direct neighbour can be joined. Here M lies between N and K, and since records keep
    // their places, N would end up as two separate runs.
    QTest::newRow("demote into a category elsewhere")
        << sixFields({{"N", "n"}, {"M", "m"}}) + kxy << "select 4; input N; click 下调"
        << QStringList{demotePrompt, error("以该分类为名的分类已存在！请重新输入分类名！")}
        << sixFields({{"N", "n"}, {"M", "m"}}) + kxy
        << QStringList{"N", "  n", "M", "  m", "K", "  X", "  Y"} << -1;
    QTest::newRow("demote into itself")
        << kxy << "select 0; input K; click 下调"
        << QStringList{demotePrompt, error("以该分类为名的分类已存在！请重新输入分类名！")} << kxy
        << QStringList{"K", "  X", "  Y"} << -1;
    QTest::newRow("demote to a blank category")
        << kxy << "select 0; input   ; click 下调"
        << QStringList{demotePrompt, error("分类名不能为空！")} << kxy
        << QStringList{"K", "  X", "  Y"} << -1;
    QTest::newRow("demote cancelled")
        << kxy << "select 0; input-cancel; click 下调" << QStringList{demotePrompt} << kxy
        << QStringList{"K", "  X", "  Y"} << 0;

    // 删除
    const Entries twoRuns = sixFields({{"A", "a1"}, {"B", "b1"}, {"A", "a2"}});
    // Rows are 0 A, 1 a1, 2 B, 3 b1, 4 A, 5 a2. Deleting row 0 also removes a2 at the far end,
    // because every record of category A goes, not just the run selected.
    QTest::newRow("delete a category and its second run")
        << twoRuns << "select 0; click 删除" << QStringList{deleteCategory}
        << sixFields({{"B", "b1"}}) << QStringList{"B", "  b1"} << 0;
    // a1 is the only record of its run, so the category row disappears with it. The second run of
    // A stays, and index 1 is now b1.
    QTest::newRow("delete the only, named record of a category")
        << twoRuns << "select 1; click 删除" << QStringList{deleteName}
        << sixFields({{"B", "b1"}, {"A", "a2"}}) << QStringList{"B", "  b1", "A", "  a2"} << 1;
    QTest::newRow("delete answered No")
        << twoRuns << "select 3; no; click 删除" << QStringList{deleteName} << twoRuns
        << QStringList{"A", "  a1", "B", "  b1", "A", "  a2"} << -1;
    // Five was the last row and only four are left, so no item has the old index and nothing is
    // selected.
    QTest::newRow("delete the last item")
        << twoRuns << "select 5; click 删除" << QStringList{deleteName}
        << sixFields({{"A", "a1"}, {"B", "b1"}}) << QStringList{"A", "  a1", "B", "  b1"} << -1;
}

void TestRestructure::restructure()
{
    QFETCH(Entries, before);
    QFETCH(QString, script);
    QFETCH(QStringList, messages);
    QFETCH(Entries, after);
    QFETCH(QStringList, tree);
    QFETCH(int, selected);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, before));
    QVERIFY(editscript::run(h, script));

    // The fetched column hides the function of the same name, hence the qualified call.
    QCOMPARE(harness::messages(), messages);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), after);
    QCOMPARE(h.treeTexts(), tree);
    if (selected >= 0) {
        // Rebuilt and the same index selected again, the tree focused.
        QCOMPARE(h.selectedRow(), selected);
        QCOMPARE(h.focusName(), QStringLiteral("树型框1"));
    } else {
        // Ended early: the selection stays where the script left it.
        const int row = script.section(';', 0, 0).section(' ', 1).toInt();
        QCOMPARE(h.selectedRow(), row < h.controls().tree->count() ? row : -1);
    }
}

QTEST_MAIN(TestRestructure)
#include "TestRestructure.moc"
