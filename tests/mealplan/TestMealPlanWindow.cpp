/*
 * Drives the main window through a harness and checks the window of today's menu, its totals and
 * warnings, and the file that keeps the list. A test usually goes through startAll, which writes
 * the catalogues before the program starts, then add, which selects entries and presses Ctrl+M,
 * then openPlan. After that, listed and lines read the widgets and fileLines reads the stored
 * file. Bare file names are used while a harness is alive; once it has ended, paths go through the
 * test's own folder. Recorded dialogs are shared by the tests, so init clears them.
 */
#include "Dialogs.h"
#include "MainWindowHarness.h"
#include "MealPlan.h"
#include "StoreFixture.h"
#include "TreeView.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace harness;

namespace {

// Three recipes: 菠菜 and 豆腐 within one, 鸡蛋 and 豆浆 across two; 盐 in two.
const Entries mainEntries = {
    {"家常菜", "番茄炒蛋", "鸡蛋2个，番茄1个，盐少许。", "炒。", "佐餐。", "家常。"},
    {"家常菜", "菠菜豆腐汤", "菠菜200克，豆腐1块，盐少许。", "煮。", "佐餐。", "清淡。"},
    {"汤羹类", "紫菜汤", "紫菜10克。", "煮。", "佐餐。", "清淡。"},
};
// Choosing 西瓜 names one half of the second pair while 羊肉 stays absent, which shows that half a
// pair gives no warning.
const Entries foodEntries = {
    {"水果类", "西瓜", "水分多。", "性寒。", "少食。", "解暑。"},
};
// The ingredients are parted by 、 and have no closing 。, unlike those in mainEntries, so the
// totals are tried on both ways of writing them.
const Entries dishEntries = {
    {"粥类", "豆浆燕麦粥", "豆浆300毫升、燕麦50克", "同煮。", "早餐。", "养胃。"},
};
// Both entries share a category, so when 乙方子 is deleted or renamed, a neighbour is left that must
// not be taken for it.
const Entries personalEntries = {
    {"自制", "甲方子", "黑豆50克。", "煮熟。", "早晚。", "记录。"},
    {"自制", "乙方子", "绿豆50克。", "煮汤。", "夏日。", "消暑。"},
};
// 羊肉 is named by nothing: its pair never shows.
const Entries pairEntries = {
    {"菠菜", "豆腐", "说法一"},
    {"羊肉", "西瓜", "说法二"},
    {"鸡蛋", "豆浆", "说法三"},
};

// A chosen entry: the navigation button of its catalogue and its name.
using Choice = QPair<int, QString>;

const QString planFile = QString::fromUtf8(mealplan::fileName);

// A hidden window counts as none, so null also means closed; windowNamesAndEscape relies on this
// after pressing Escape.
QWidget* planWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "MealPlanWindow" && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Looks the widget up afresh on each call and gives null while the window isn't visible. Tests
// that use the pointer directly must have had openPlan succeed first.
template <typename Widget> Widget* control(const QString& name)
{
    QWidget* window = planWindow();
    return window ? window->findChild<Widget*>(name) : nullptr;
}

QTreeWidget* entryList()
{
    return control<QTreeWidget>("entryList");
}

// The list's rows: "catalogue|category|name".
QStringList listed()
{
    // Stays empty when the window is not open, just as for an empty list, so a test has to check
    // openPlan before it trusts an empty result.
    QStringList rows;
    const QTreeWidget* list = entryList();
    for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + '|' + item->text(1) + '|' + item->text(2);
    }
    return rows;
}

QStringList lines(const QString& box)
{
    const auto* text = control<QPlainTextEdit>(box);
    // Splitting an empty text would give one empty string; returning no lines lets a test compare
    // an empty box with an empty list.
    return text && !text->toPlainText().isEmpty() ? text->toPlainText().split('\n') : QStringList();
}

// The catalogues must exist before start, and the chain stops at the first step that fails.
// Navigation buttons 1 to 4 stand for data, swsj, slys and wdsj in the choices of the tests; xksj
// holds the pairs for the warnings.
bool startAll(MainWindowHarness& h)
{
    return h.isValid() && h.makeCatalogue("data", mainEntries) &&
           h.makeCatalogue("swsj", foodEntries) && h.makeCatalogue("slys", dishEntries) &&
           h.makeCatalogue("wdsj", personalEntries) && h.makeCatalogue("xksj", pairEntries) &&
           h.start();
}

// Clicks the tree item named `name` in the catalogue of navigation button `k`.
bool select(MainWindowHarness& h, int k, const QString& name)
{
    // The items are read after the switch because they belong to the catalogue shown, and the
    // position found is the one clickItem takes. Category items are among them, so a test entry
    // should not bear the name of a category.
    h.clickNavigation(k);
    const QList<QModelIndex> items = h.items();
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].data().toString() == name)
            return h.clickItem(i);
    }
    return false;
}

// Brings `window` forward and waits until it has the keyboard, as a click on it does.
bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor(
        [window] { return QGuiApplication::focusWindow() == window->windowHandle(); });
}

// A key pressed in the main window, as the user presses it there.
void pressOnMain(MainWindowHarness& h, QKeyCombination key)
{
    // On failure QVERIFY records it and leaves this helper only: the key is not pressed, but the
    // calling test goes on.
    QVERIFY(activate(&h.window()));
    QTest::keyClick(h.controls().tree, key.key(), key.keyboardModifiers());
}

// Selects each entry and presses Ctrl+M on it.
bool add(MainWindowHarness& h, const QList<Choice>& choices)
{
    // Entries are added in the order given, which the list and the totals then follow. False means
    // a name wasn't found; an entry refused as a duplicate still counts as done, as addedOnce
    // needs.
    for (const auto& [k, name] : choices) {
        if (!select(h, k, name))
            return false;
        pressOnMain(h, Qt::CTRL | Qt::Key_M);
    }
    return true;
}

// Ctrl+Shift+M in the main window.
bool openPlan(MainWindowHarness& h)
{
    pressOnMain(h, Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    // The window is looked for first, so that the wait never gets a null pointer.
    return planWindow() && QTest::qWaitForWindowExposed(planWindow());
}

QStringList fileLines(const QString& path)
{
    const QByteArray bytes = fixture::fileBytes(path);
    // The file ends with a line break; skipping empty parts keeps that from adding an empty last
    // line.
    return bytes.isEmpty() ? QStringList()
                           : QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts);
}

const QString header = QStringLiteral("数据库\t分类\t名称");

} // namespace

// Each test starts its own harness. Two of them also make a folder that outlives it, so that a
// second harness can start on the same files.
class TestMealPlanWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void totalsAndWarnings_data();
    void totalsAndWarnings();
    void addedOnce();
    void nothingShownIsRefused();
    void keptAcrossARestart();
    void entriesChangedSince_data();
    void entriesChangedSince();
    void clearingShowsTheEntriesGone();
    void readOnlyFolderKeepsItInMemory();
    void removeAndClear_data();
    void removeAndClear();
    void openInTheMainWindow_data();
    void openInTheMainWindow();
    void printAndExport();
    void windowNamesAndEscape();
};

void TestMealPlanWindow::initTestCase()
{
    // In test mode dialogs are recorded and take their answers from setNextAnswer or setNextInput,
    // so no one has to answer them.
    ui::Dialogs::setTestMode(true);
}

// Qt Test calls this before every data row too, so messages() holds just what that row has caused.
void TestMealPlanWindow::init()
{
    ui::Dialogs::clearShown();
}

void TestMealPlanWindow::totalsAndWarnings_data()
{
    QTest::addColumn<QList<Choice>>("choices");
    QTest::addColumn<QStringList>("totals");
    QTest::addColumn<QStringList>("warnings");

    // A total gives the food, its amount and, in brackets, the entry it comes from: 鸡蛋2个 in 番茄炒蛋
    // becomes 鸡蛋：2个（番茄炒蛋）.
    const QString egg = QStringLiteral("鸡蛋：2个（番茄炒蛋）");
    const QString tomato = QStringLiteral("番茄：1个（番茄炒蛋）");
    const QString spinach = QStringLiteral("菠菜：200克（菠菜豆腐汤）");
    const QString tofu = QStringLiteral("豆腐：1块（菠菜豆腐汤）");
    const QString soyMilk = QStringLiteral("豆浆：300毫升（豆浆燕麦粥）");
    const QString oats = QStringLiteral("燕麦：50克（豆浆燕麦粥）");
    const QString within = QStringLiteral(
        "民间有“菠菜与豆腐不宜同食”的说法，仅供参考。（菠菜：菠菜豆腐汤；豆腐：菠菜豆腐汤）");
    const QString across = QStringLiteral(
        "民间有“鸡蛋与豆浆不宜同食”的说法，仅供参考。（鸡蛋：番茄炒蛋；豆浆：豆浆燕麦粥）");

    // 鸡蛋 is half of a pair, but nothing chosen names 豆浆, so no warning is due.
    QTest::newRow("one of a pair alone")
        << QList<Choice>{{1, "番茄炒蛋"}}
        << QStringList{egg, tomato, QStringLiteral("盐：少许（番茄炒蛋）")} << QStringList{};
    QTest::newRow("a pair within one entry")
        << QList<Choice>{{1, "菠菜豆腐汤"}}
        << QStringList{spinach, tofu, QStringLiteral("盐：少许（菠菜豆腐汤）")}
        << QStringList{within};
    // The porridge is chosen first, so its foods lead the totals although its catalogue comes
    // later. The warning still names 鸡蛋 first, as the pair does.
    QTest::newRow("a pair across two catalogues")
        << QList<Choice>{{3, "豆浆燕麦粥"}, {1, "番茄炒蛋"}}
        << QStringList{soyMilk, oats, egg, tomato, QStringLiteral("盐：少许（番茄炒蛋）")}
        << QStringList{across};
    // 盐 keeps the place of its first mention and lists both amounts, each with its own source,
    // rather than a sum. The warnings follow the order of pairEntries: 菠菜 comes before 鸡蛋 there,
    // though 鸡蛋 leads the totals.
    QTest::newRow("three recipes: within and across, a food named twice")
        << QList<Choice>{{1, "番茄炒蛋"}, {1, "菠菜豆腐汤"}, {3, "豆浆燕麦粥"}}
        << QStringList{egg,     tomato, QStringLiteral("盐：少许（番茄炒蛋）；少许（菠菜豆腐汤）"),
                       spinach, tofu,   soyMilk,
                       oats}
        << QStringList{within, across};
    // A food stands for itself; the other food of its pair is named by none.
    QTest::newRow("a food of the foods catalogue")
        << QList<Choice>{{2, "西瓜"}, {1, "紫菜汤"}}
        << QStringList{QStringLiteral("西瓜：（西瓜）"), QStringLiteral("紫菜：10克（紫菜汤）")}
        << QStringList{};
}

void TestMealPlanWindow::totalsAndWarnings()
{
    QFETCH(QList<Choice>, choices);
    QFETCH(QStringList, totals);
    QFETCH(QStringList, warnings);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(add(h, choices));
    QVERIFY(openPlan(h));
    // Shows that every choice was taken before the texts worked out from them are compared.
    QCOMPARE(listed().size(), choices.size());
    QCOMPARE(lines("totalsBox"), totals);
    QCOMPARE(lines("warningsBox"), warnings);
}

void TestMealPlanWindow::addedOnce()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(add(h, {{1, "番茄炒蛋"}}));
    QCOMPARE(messages(), QStringList{message(64, defaultTitle(), "已加入今日菜单：番茄炒蛋")});
    ui::Dialogs::clearShown();
    // Again, from another catalogue and back, with the window open.
    QVERIFY(openPlan(h));
    // 豆浆燕麦粥 goes in between, so the repeat is found against the whole list and not just the last
    // entry added.
    QVERIFY(add(h, {{3, "豆浆燕麦粥"}, {1, "番茄炒蛋"}}));
    QCOMPARE(messages(), (QStringList{message(64, defaultTitle(), "已加入今日菜单：豆浆燕麦粥"),
                                      message(64, defaultTitle(), "该条目已在今日菜单中！")}));
    // The window shows the catalogue's title where the file keeps its alias, and the refused
    // repeat has changed neither.
    QCOMPARE(listed(),
             (QStringList{"家庭食疗数据库|家常菜|番茄炒蛋", "家庭食疗药膳|粥类|豆浆燕麦粥"}));
    QCOMPARE(fileLines(planFile),
             (QStringList{header, "data\t家常菜\t番茄炒蛋", "slys\t粥类\t豆浆燕麦粥"}));
}

void TestMealPlanWindow::nothingShownIsRefused()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    // A category item shows no entry.
    QVERIFY(h.clickItem(0));
    pressOnMain(h, Qt::CTRL | Qt::Key_M);
    QCOMPARE(messages(), QStringList{message(16, "错误！", "请先在目录中选择一个条目！")});
    // A refused entry leaves no file behind, not even one with just the header.
    QVERIFY(!QFile::exists(planFile));
}

void TestMealPlanWindow::keptAcrossARestart()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        // The inner block ends the first harness before the second one starts, so the list can
        // only come from the folder.
        MainWindowHarness h(folder.path());
        QVERIFY(startAll(h));
        QVERIFY(add(h, {{4, "乙方子"}, {2, "西瓜"}, {1, "菠菜豆腐汤"}}));
    }
    MainWindowHarness h(folder.path());
    QVERIFY(h.start());
    QVERIFY(openPlan(h));
    // The order is that of choosing, buttons 4, 2, 1, and not that of the catalogues.
    QCOMPARE(listed(), (QStringList{"我的家庭食疗|自制|乙方子", "家庭食疗食物|水果类|西瓜",
                                    "家庭食疗数据库|家常菜|菠菜豆腐汤"}));
    // The one warning is for 菠菜 and 豆腐, both in 菠菜豆腐汤: it is worked out anew after the restart,
    // since the file holds no warnings.
    QCOMPARE(lines("warningsBox").size(), 1);
    // Written whole under another name and put in place: nothing else is left.
    QCOMPARE(QDir(folder.path()).entryList({"*今日菜单*"}, QDir::Files | QDir::Hidden),
             QStringList{planFile});
}

void TestMealPlanWindow::entriesChangedSince_data()
{
    QTest::addColumn<Entries>("personal"); // the personal catalogue, rewritten from outside
    QTest::addColumn<QString>("shown");    // the row of 乙方子
    QTest::addColumn<QStringList>("totals");

    const QString found = QStringLiteral("我的家庭食疗|自制|乙方子");
    const QString gone = QStringLiteral("我的家庭食疗|自制|乙方子（已不在目录中）");
    const QString beans = QStringLiteral("绿豆：50克（乙方子）");
    QTest::newRow("unchanged") << personalEntries << found << QStringList{beans};
    QTest::newRow("moved by entries put before it")
        << Entries{{"新类", "丙方子", "红豆。"}, personalEntries[1], personalEntries[0]} << found
        << QStringList{beans};
    // The total follows the new text, so the ingredients are read from the catalogue again and not
    // kept from the time of adding.
    QTest::newRow("its text changed")
        << Entries{personalEntries[0], {"自制", "乙方子", "赤小豆30克"}} << found
        << QStringList{QStringLiteral("赤小豆：30克（乙方子）")};
    QTest::newRow("deleted") << Entries{personalEntries[0]} << gone << QStringList{};
    // An entry is known by catalogue, category and name. With a new name or, in the next row, a
    // new category it counts as gone, even though its text is the same.
    QTest::newRow("renamed") << Entries{personalEntries[0], {"自制", "乙方", "绿豆50克。"}} << gone
                             << QStringList{};
    QTest::newRow("moved to another category")
        << Entries{personalEntries[0], {"他类", "乙方子", "绿豆50克。"}} << gone << QStringList{};
}

void TestMealPlanWindow::entriesChangedSince()
{
    QFETCH(Entries, personal);
    QFETCH(QString, shown);
    QFETCH(QStringList, totals);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(add(h, {{4, "乙方子"}}));
    QVERIFY(openPlan(h));
    QCOMPARE(listed(), QStringList{"我的家庭食疗|自制|乙方子"});
    // Takes the main window off the personal catalogue before that file is replaced underneath it.
    h.clickNavigation(1);
    QVERIFY(QFile::remove("wdsj.edb"));
    QVERIFY(h.makeCatalogue("wdsj", personal));
    // Shown again, as the open command shows it.
    pressOnMain(h, Qt::CTRL | Qt::SHIFT | Qt::Key_M);
    QCOMPARE(listed(), QStringList{shown});
    QCOMPARE(lines("totalsBox"), totals);
    // Kept in the list, not dropped.
    QCOMPARE(fileLines(planFile), (QStringList{header, "wdsj\t自制\t乙方子"}));
}

void TestMealPlanWindow::clearingShowsTheEntriesGone()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(add(h, {{4, "甲方子"}, {1, "紫菜汤"}}));
    QVERIFY(openPlan(h));
    QCOMPARE(lines("totalsBox"), (QStringList{"黑豆：50克（甲方子）", "紫菜：10克（紫菜汤）"}));
    // The answer must be waiting before the menu item is chosen, because the question comes up
    // during that call.
    ui::Dialogs::setNextAnswer(ui::Dialogs::Yes);
    h.chooseMenuItem(QStringLiteral("数据清空"));
    QVERIFY(MainWindowHarness::storedEntries("wdsj").isEmpty());
    // The window itself is told, with no click of the user's.
    QTRY_COMPARE(listed(), (QStringList{"我的家庭食疗|自制|甲方子（已不在目录中）",
                                        "家庭食疗数据库|汤羹类|紫菜汤"}));
    // 甲方子 keeps its marked row but adds nothing to the totals any more; the other entry's total is
    // untouched.
    QCOMPARE(lines("totalsBox"), QStringList{"紫菜：10克（紫菜汤）"});
}

void TestMealPlanWindow::readOnlyFolderKeepsItInMemory()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        MainWindowHarness h(folder.path());
        QVERIFY(startAll(h));
        QVERIFY(add(h, {{1, "番茄炒蛋"}}));
    }
    // Taken between the two runs, as the state that the read-only run must leave in place.
    const QByteArray before = fixture::fileBytes(folder.filePath(planFile));
    {
        MainWindowHarness h(folder.path());
        // Has to be set before start, so that the program runs read-only from the beginning.
        h.state.readOnly = true;
        QVERIFY(h.start());
        QVERIFY(add(h, {{1, "紫菜汤"}}));
        QVERIFY(openPlan(h));
        QCOMPARE(listed(),
                 (QStringList{"家庭食疗数据库|家常菜|番茄炒蛋", "家庭食疗数据库|汤羹类|紫菜汤"}));
        QTest::keyClick(entryList(), Qt::Key_Delete);
        QCOMPARE(listed().size(), 1);
        // Adding and removing both work on the list in memory, and neither reports a failed save.
        QVERIFY(!messages().join('\n').contains("无法保存"));
    }
    // Compared after the harness has ended, so that a write made while closing would show up too.
    // The folder listing then rules out a leftover second file.
    QCOMPARE(fixture::fileBytes(folder.filePath(planFile)), before);
    QCOMPARE(QDir(folder.path()).entryList({"*今日菜单*"}, QDir::Files | QDir::Hidden),
             QStringList{planFile});
}

void TestMealPlanWindow::removeAndClear_data()
{
    QTest::addColumn<int>("row");          // chosen in the list
    QTest::addColumn<QString>("action");   // "delete", "remove", "clear"
    // -1 stands for an action that asks no question.
    QTest::addColumn<int>("answer");       // to 清空's question
    QTest::addColumn<QStringList>("left"); // names left in the file

    // Row 1 is 菠菜豆腐汤, counted from 0 in the order of adding. The clear rows also give a row, but
    // it has no bearing on what is left.
    QTest::newRow("Delete key") << 1 << "delete" << -1 << QStringList{"番茄炒蛋", "紫菜汤"};
    QTest::newRow("移除") << 0 << "remove" << -1 << QStringList{"菠菜豆腐汤", "紫菜汤"};
    QTest::newRow("清空, answered 否")
        << 0 << "clear" << int(ui::Dialogs::No) << QStringList{"番茄炒蛋", "菠菜豆腐汤", "紫菜汤"};
    QTest::newRow("清空, answered 是") << 0 << "clear" << int(ui::Dialogs::Yes) << QStringList{};
}

void TestMealPlanWindow::removeAndClear()
{
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QStringList, left);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(add(h, {{1, "番茄炒蛋"}, {1, "菠菜豆腐汤"}, {1, "紫菜汤"}}));
    QVERIFY(openPlan(h));
    // Drops the messages from adding the three entries, so that the question of 清空 is the only
    // dialog counted below.
    ui::Dialogs::clearShown();
    QTreeWidget* list = entryList();
    list->setCurrentItem(list->topLevelItem(row));
    if (action == "delete") {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
    } else {
        // Without a question nothing would use up an answer set here, so -1 sets none.
        if (answer >= 0)
            ui::Dialogs::setNextAnswer(ui::Dialogs::Answer(answer));
        // The action is also the start of the button's object name: "remove" gives removeButton
        // and "clear" gives clearButton.
        QTest::mouseClick(control<QPushButton>(action + "Button"), Qt::LeftButton);
    }
    if (action == "clear") {
        const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("确实要清空今日菜单吗？"));
        // 否 is the default, so a hasty Enter leaves the list as it is.
        QCOMPARE(shown[0].defaultAnswer, ui::Dialogs::No);
    }
    QStringList names;
    for (const QString& shown : listed())
        names << shown.section('|', 2);
    QCOMPARE(names, left);
    QStringList stored;
    // The header is dropped, and the third field of each line is the name. Window and file are
    // both compared with the same names, so a change made to just one of them fails.
    for (const QString& line : fileLines(planFile).mid(1))
        stored << line.section('\t', 2);
    QCOMPARE(stored, left);
    // 菠菜豆腐汤 alone holds both foods of a pair, so the warning has to come and go with it.
    QCOMPARE(lines("warningsBox").size(), left.contains("菠菜豆腐汤") ? 1 : 0);
}

void TestMealPlanWindow::openInTheMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("double click") << "double click";
}

void TestMealPlanWindow::openInTheMainWindow()
{
    QFETCH(QString, how);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(add(h, {{1, "菠菜豆腐汤"}, {2, "西瓜"}, {3, "豆浆燕麦粥"}}));
    QVERIFY(openPlan(h));
    // Starts from the personal catalogue, so that each of the two openings below has to switch
    // catalogues: first to swsj, then to data.
    h.clickNavigation(4);
    QTreeWidget* list = entryList();
    for (const auto& [row, alias, panel] :
         {std::tuple{1, "swsj", QStringList{"西瓜", "水果类"}},
          std::tuple{0, "data", QStringList{"菠菜豆腐汤", "家常菜"}}}) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        list->setCurrentItem(item);
        if (how == "enter") {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            // The rectangle is in viewport coordinates, so the clicks go to the viewport and not
            // to the tree widget.
            const QPoint at = list->visualItemRect(item).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
        QCOMPARE(h.state.openCatalogue, std::string(alias));
        // Foods are shown in a panel of their own; in either panel the first two texts are the
        // name and the category.
        const QStringList shown = std::string(alias) == "swsj" ? h.foodPanel() : h.recipePanel();
        QCOMPARE(shown.mid(0, 2), panel);
        // The tree has to select the entry as well, not just fill the panel.
        QCOMPARE(h.items().value(h.selectedRow()).data().toString(), panel[0]);
    }
    QVERIFY(planWindow());
}

void TestMealPlanWindow::printAndExport()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(add(h, {{1, "菠菜豆腐汤"}}));
    QVERIFY(openPlan(h));
    // One text serves both outputs. The preview is compared with plain line feeds and the exported
    // file with CR LF between the lines and none after the last.
    const QStringList composed{
        "今日菜单",
        QString(42, QChar(0xFF1D)),
        "已选条目：",
        "1. 家庭食疗数据库 / 家常菜 / 菠菜豆腐汤",
        "",
        "原料合计：",
        "菠菜：200克（菠菜豆腐汤）",
        "豆腐：1块（菠菜豆腐汤）",
        "盐：少许（菠菜豆腐汤）",
        "",
        "相克提示：",
        "民间有“菠菜与豆腐不宜同食”的说法，仅供参考。（菠菜：菠菜豆腐汤；豆腐：菠菜豆腐汤）",
    };

    QTest::mouseClick(control<QPushButton>("printButton"), Qt::LeftButton);
    QWidget* preview = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "PrintPreviewWindow" && widget->isVisible())
            preview = widget;
    }
    QVERIFY(preview);
    QCOMPARE(preview->findChild<QPlainTextEdit*>("编辑框1")->toPlainText(), composed.join('\n'));
    preview->close();

    const QString path = h.filePath("导出.txt");
    // The path is set before the click because the export asks for it while the click is handled.
    ui::Dialogs::setNextInput(true, path);
    QTest::mouseClick(control<QPushButton>("exportButton"), Qt::LeftButton);
    QCOMPARE(QString::fromUtf8(fixture::fileBytes(path)), composed.join("\r\n"));
}

void TestMealPlanWindow::windowNamesAndEscape()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(openPlan(h));
    QCOMPARE(planWindow()->windowTitle(), QStringLiteral("今日菜单"));
    // The main window must stay usable while this one is open; addedOnce adds entries that way.
    QVERIFY(!planWindow()->isModal());
    // A text area is named by the caption above it.
    for (const auto& [name, spoken] :
         {std::pair{"entryList", "已选条目"}, std::pair{"totalsBox", "原料合计"},
          std::pair{"warningsBox", "相克提示"}, std::pair{"exportButton", "导出文本…"}}) {
        QWidget* widget = control<QWidget>(name);
        QVERIFY2(widget, name);
        // The accessible name is what a screen reader speaks, so the list and the boxes need one
        // although they bear no text of their own as a button does.
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name),
                 QString::fromUtf8(spoken));
    }
    // Empty, there is nothing to remove.
    QVERIFY(!control<QPushButton>("removeButton")->isEnabled());
    QVERIFY(activate(planWindow()));
    QTest::keyClick(entryList(), Qt::Key_Escape);
    // Waits for the window to go instead of expecting it closed as soon as the key press returns.
    QTRY_VERIFY(!planWindow());
}

// Makes a QApplication, which the widgets need; TestMealPlanFile does without one.
QTEST_MAIN(TestMealPlanWindow)
#include "TestMealPlanWindow.moc"
