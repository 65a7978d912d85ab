/*
 * Drives the food-incompatibility window through a real main window and checks what a user would
 * see: the three text boxes, the record position, the state of the two search buttons and the
 * messages raised. A test writes small catalogues to disk, starts the harness, opens the window
 * from the menu, plays a script of steps and compares one summary string. The window is looked up
 * among the application's top-level widgets whenever it is needed, so the helpers work only once a
 * harness has started and the menu item was chosen. Other tests check that the window's table and
 * the main window's catalogue stay independent of each other, and what happens when the table is
 * absent.
 */
#include "MainWindowHarness.h"

#include "Dialogs.h"
#include "StatusBar.h"
#include "StoreFixture.h"
#include "TreeView.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace harness;

namespace {

// Record 3 and 7 hold 鸡蛋 as the second food; records 1 and 4 as the first.
const Entries pairs = {
    {"鸡蛋", "豆浆", "说法一"}, {"螃蟹", "柿子", "说法二"}, {"牛奶", "鸡蛋", "说法三"},
    {"鸡蛋", "糖精", "说法四"}, {"兔肉", "芹菜", "说法五"}, {"蜂蜜", "葱", "说法六"},
    {"菠菜", "鸡蛋", "说法七"},
};

// A window that has been closed but whose object still exists fails the visibility test, so null
// means "not open" both before opening and after closing.
QWidget* incompatibilityWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "IncompatibilityWindow" && widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Looks the child up afresh on each call, so no pointer outlives a closed window. The result is
// null when the window is not open, or when no child has both this name and this type; boxText
// relies on the latter to tell the two kinds of box apart.
template <typename Widget> Widget* control(const QString& name)
{
    QWidget* window = incompatibilityWindow();
    return window ? window->findChild<Widget*>(name) : nullptr;
}

QString boxText(const QString& name)
{
    if (auto* line = control<QLineEdit>(name))
        return line->text();
    if (auto* memo = control<QPlainTextEdit>(name))
        return memo->toPlainText();
    return QStringLiteral("<none>");
}

// What the window shows: "food|other|remarks@position", then the two search
// buttons' states ("+" enabled, "-" disabled).
QString shown()
{
    // Part 1 of the status bar holds the record number. The first arg call fills %1 to %4
    // together, and each later call fills the lowest number left, so %5 is 查询 (按钮1) and %6 is 继续查询
    // (按钮4). The window must be open here, because the buttons are dereferenced directly.
    const auto* status = control<ui::StatusBar>("状态条1");
    return QStringLiteral("%1|%2|%3@%4 %5%6")
        .arg(boxText("编辑框2"), boxText("编辑框3"), boxText("编辑框4"),
             status ? status->partText(1) : QString())
        .arg(control<QPushButton>("按钮1")->isEnabled() ? "+" : "-")
        .arg(control<QPushButton>("按钮4")->isEnabled() ? "+" : "-");
}

// Sends real mouse events rather than calling a slot, so a disabled button does not react, just as
// for a user.
void click(const QString& name)
{
    QTest::mouseClick(control<QPushButton>(name), Qt::LeftButton);
}

// Steps separated by ';': "query TEXT", "Enter" (in the query box), "查询",
// "继续查询", "回到首条", "上一条", "下一条" (a click on the button with that caption).
void run(const QString& script)
{
    const QMap<QString, QString> buttons{{"查询", "按钮1"},     {"继续查询", "按钮4"},
                                         {"回到首条", "按钮2"}, {"上一条", "按钮5"},
                                         {"下一条", "按钮6"},   {"退出", "按钮3"}};
    // Empty parts are skipped, so an empty script does nothing; the "brought forward" row depends
    // on that.
    for (const QString& raw : script.split(';', Qt::SkipEmptyParts)) {
        // The trimmed step is used for recognising the command only. The query text is cut from
        // raw, so that its spaces reach the box: "query  柿子 " enters " 柿子 ".
        const QString step = raw.trimmed();
        // Tested without the following space, because trimming turns a query of spaces only, such
        // as "query   ", into plain "query".
        if (step.startsWith("query"))
            control<QLineEdit>("编辑框1")->setText(raw.section("query ", 1));
        else if (step == "Enter")
            QTest::keyClick(control<QLineEdit>("编辑框1"), Qt::Key_Return);
        else
            click(buttons.value(step));
    }
}

// The chain stops at the first step that fails, and start comes last so that the files exist
// before the program runs. All four main catalogues get the same two recipes; withTable = false
// leaves out xksj, the table of the window under test.
bool startWith(MainWindowHarness& h, bool withTable = true)
{
    const Entries recipes = {{"甲类", "甲一", "原料"}, {"乙类", "乙一"}};
    return h.isValid() && h.makeCatalogue("data", recipes) && h.makeCatalogue("swsj", recipes) &&
           h.makeCatalogue("slys", recipes) && h.makeCatalogue("wdsj", recipes) &&
           (!withTable || h.makeCatalogue("xksj", pairs)) && h.start();
}

QString notFound()
{
    return message(64, defaultTitle(), "未找到指定的食物名称！");
}

// The answer to a query of spaces only. It has its own number and title, so it can't be confused
// with a search that found nothing.
QString emptyQuery()
{
    return message(16, "错误", "请输入欲寻找食物相克名称！");
}

} // namespace

// Qt Test runs each function once per row of the function with the same name plus _data, and each
// run builds its own harness, so no row depends on the one before.
class TestIncompatibilityWindow final : public QObject
{
    Q_OBJECT

private slots:
    void opens();
    void pagingAndSearching_data();
    void pagingAndSearching();
    void closing_data();
    void closing();
    void windowsKeepToTheirOwnDatabases();
    void tableKeptAcrossACatalogueSwitch_data();
    void tableKeptAcrossACatalogueSwitch();
    void tableMissing();
};

void TestIncompatibilityWindow::opens()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.chooseMenuItem("食物相克查询");
    QWidget* window = incompatibilityWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("食物相克"));
    QCOMPARE(window->size(), QSize(358, 293)); // 364 × 318 with its frame
    QCOMPARE(window->palette().color(QPalette::Window), QColor(254, 216, 254));
    QCOMPARE(control<QLineEdit>("编辑框2")->palette().color(QPalette::Text), QColor(Qt::blue));
    QCOMPARE(control<QPushButton>("按钮2")->geometry(), QRect(32, 240, 72, 24));
    QCOMPARE(control<QGroupBox>("分组框2")->title(), QStringLiteral("食物相克内容："));

    QCOMPARE(shown(), QStringLiteral("鸡蛋|豆浆|说法一@1 +-"));
    const auto* status = control<ui::StatusBar>("状态条1");
    QStringList parts;
    // The position is in part 1 and the number of records in part 5; later tests read those two by
    // index.
    for (int i = 0; i < status->partCount(); ++i)
        parts << status->partText(i);
    QCOMPARE(parts,
             (QStringList{"当前食物相克为第：", "1", "条", "", "食物相克总共为：", "7", "条"}));
    QCOMPARE(messages(), QStringList());

    // Chosen again, the same window comes forward.
    h.chooseMenuItem("食物相克查询");
    // Counted by hand, since incompatibilityWindow returns the first match and would not notice a
    // second window.
    int open = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        open += widget->objectName() == "IncompatibilityWindow" && widget->isVisible();
    QCOMPARE(open, 1);
}

// Each row starts on record 1 with the buttons at "+-". The expected positions follow from the
// order of the records in pairs, so a change there must be carried through here.
void TestIncompatibilityWindow::pagingAndSearching_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("messages");

    // Six steps lead from record 1 to 7; the seventh has nowhere to go and stays there without a
    // message.
    QTest::newRow("下一条 to the last, then past it")
        << "下一条;下一条;下一条;下一条;下一条;下一条;下一条"
        << "菠菜|鸡蛋|说法七@7 +-" << QStringList{};
    QTest::newRow("上一条 on record 1") << "上一条"
                                        << "鸡蛋|豆浆|说法一@1 +-" << QStringList{};
    QTest::newRow("回到首条") << "下一条;下一条;回到首条"
                              << "鸡蛋|豆浆|说法一@1 +-" << QStringList{};
    QTest::newRow("found as the first food") << "query 牛奶;查询"
                                             << "牛奶|鸡蛋|说法三@3 -+" << QStringList{};
    // The spaces around the query are no part of what is searched for.
    QTest::newRow("found only as the second food") << "query  柿子 ;查询"
                                                   << "螃蟹|柿子|说法二@2 -+" << QStringList{};
    // The search starts from the table's beginning, not from record 3 where paging stopped,
    // although record 3 itself holds 鸡蛋 as its second food.
    QTest::newRow("first food before second") << "下一条;下一条;query 鸡蛋;查询"
                                              << "鸡蛋|豆浆|说法一@1 -+" << QStringList{};
    // Goes from record 1 to 4 and passes over 3, where 鸡蛋 is only the second food.
    QTest::newRow("继续查询 to a later first food") << "query 鸡蛋;查询;继续查询"
                                                    << "鸡蛋|糖精|说法四@4 ++" << QStringList{};
    // The first foods end at record 4. The search for second foods goes forward from there, so it
    // finds 7 and does not return to 3.
    QTest::newRow("继续查询 on to second foods after the last first food")
        << "query 鸡蛋;查询;继续查询;继续查询"
        << "菠菜|鸡蛋|说法七@7 ++" << QStringList{};
    QTest::newRow("继续查询 to the end") << "query 鸡蛋;查询;继续查询;继续查询;继续查询"
                                         << "菠菜|鸡蛋|说法七@7 +-" << QStringList{notFound()};
    // A miss leaves the shown record alone, but still switches the buttons to "-+" as a hit does.
    QTest::newRow("not found") << "下一条;query 西瓜;查询"
                               << "螃蟹|柿子|说法二@2 -+" << QStringList{notFound()};
    // After a miss, paging goes on from the record shown.
    QTest::newRow("下一条 after 查询 found nothing")
        << "下一条;下一条;下一条;下一条;query 西瓜;查询;下一条"
        << "蜂蜜|葱|说法六@6 -+" << QStringList{notFound()};
    QTest::newRow("下一条 after 继续查询 found nothing")
        << "query 牛奶;查询;继续查询;下一条"
        << "鸡蛋|糖精|说法四@4 +-" << QStringList{notFound()};
    QTest::newRow("上一条 after 继续查询 found nothing at the end")
        << "query 鸡蛋;查询;继续查询;继续查询;继续查询;上一条"
        << "蜂蜜|葱|说法六@6 +-" << QStringList{notFound()};
    QTest::newRow("查询 with spaces only") << "query   ;查询"
                                           << "鸡蛋|豆浆|说法一@1 ++" << QStringList{emptyQuery()};
    // A blank query is refused before anything moves: the record and the buttons stay as the
    // search for 牛奶 left them.
    QTest::newRow("继续查询 with spaces only")
        << "query 牛奶;查询;query  ;继续查询"
        << "牛奶|鸡蛋|说法三@3 -+" << QStringList{emptyQuery()};
    QTest::newRow("pinyin of a first food") << "query niunai;查询" << "牛奶|鸡蛋|说法三@3 -+"
                                            << QStringList{};
    QTest::newRow("initials of a second food") << "query sz;查询" << "螃蟹|柿子|说法二@2 -+"
                                               << QStringList{};
    QTest::newRow("traditional characters") << "query 雞蛋;查询;继续查询"
                                            << "鸡蛋|糖精|说法四@4 ++" << QStringList{};
    // The same key does both: with 查询 enabled it finds record 1, and once that button is disabled
    // it continues to record 4.
    QTest::newRow("Enter runs 查询, then 继续查询") << "query jidan;Enter;Enter"
                                                  << "鸡蛋|糖精|说法四@4 ++" << QStringList{};
    // Continuing takes the text now in the box, not the one the search began with.
    QTest::newRow("继续查询 with a changed query") << "query 鸡蛋;查询;query 蜂蜜;继续查询"
                                                   << "蜂蜜|葱|说法六@6 ++" << QStringList{};
}

void TestIncompatibilityWindow::pagingAndSearching()
{
    QFETCH(QString, script);
    QFETCH(QString, after);
    QFETCH(QStringList, messages);

    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.chooseMenuItem("食物相克查询");
    QVERIFY(incompatibilityWindow());
    run(script);
    QCOMPARE(shown(), after);
    // Qualified because the fetched column of the same name hides the function.
    QCOMPARE(harness::messages(), messages);
}

// The close box and Esc must end in the same state; 退出 alone leads to the foods catalogue, where
// the recipe panel is hidden.
void TestIncompatibilityWindow::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("foodPanel");
    QTest::newRow("close box: the main catalogue") << "close box" << false;
    QTest::newRow("Esc: the main catalogue") << "Esc" << false;
    QTest::newRow("退出: the foods catalogue") << "退出" << true;
}

void TestIncompatibilityWindow::closing()
{
    QFETCH(QString, how);
    QFETCH(bool, foodPanel);

    MainWindowHarness h;
    QVERIFY(startWith(h));
    // Moves the main window to wdsj first, so that ending on data or swsj shows that closing
    // really switched catalogues.
    h.clickNavigation(4);
    h.chooseMenuItem("食物相克查询");
    QWidget* window = incompatibilityWindow();
    QVERIFY(window);
    if (how == "退出") {
        run("退出");
    } else if (how == "Esc") {
        window->activateWindow(); // as the desktop does with a window that opens
        QTRY_COMPARE(QApplication::activeWindow(), window);
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    } else {
        window->close();
    }
    // Closing may finish only after events have been processed, so this waits instead of testing
    // once.
    QTRY_VERIFY(!incompatibilityWindow());

    QVERIFY(!fixture::openCatalogueFiles().contains("xksj.edb"));
    QCOMPARE(h.controls().recipePanel->isHidden(), foodPanel);
    QCOMPARE(h.state.openCatalogue, std::string(foodPanel ? "swsj" : "data"));
    // Two classes with one recipe each make four rows, and none is selected after the switch.
    QCOMPARE(h.controls().tree->count(), 4);
    QCOMPARE(h.selectedRow(), -1);
    if (!foodPanel)
        QCOMPARE(h.controls().recipePanel->title(), QStringLiteral("家庭食疗数据库："));
}

void TestIncompatibilityWindow::windowsKeepToTheirOwnDatabases()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.clickNavigation(4);
    h.chooseMenuItem("食物相克查询");
    run("下一条");
    // Taken before the main window edits anything, for the comparison after the deletion.
    const QByteArray table = fixture::fileBytes("xksj.edb");

    // The main window reads and edits its own catalogue meanwhile.
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
    h.search("乙");
    QCOMPARE(h.box(7), QStringLiteral("乙一"));
    // Row 0 is the class 甲类 and row 1 its recipe 甲一. The search left 乙一 selected, so the recipe to
    // delete must be chosen again.
    QVERIFY(h.clickItem(1));
    h.clickEditButton(8); // 删除, answered Yes
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), sixFields({{"乙类", "乙一"}}));

    // The table kept its place and its contents.
    run("下一条");
    // Record 2 was shown before the edits, so arriving at 3 proves that the place was kept.
    QCOMPARE(shown(), QStringLiteral("牛奶|鸡蛋|说法三@3 +-"));
    QCOMPARE(fixture::fileBytes("xksj.edb"), table);
    // Drops the messages of the earlier steps, so that the next comparison sees the search's own.
    // That search finds nothing because 甲一 was the one entry matching 甲.
    ui::Dialogs::clearShown();
    h.search("甲");
    QCOMPARE(harness::messages(), QStringList{message(64, defaultTitle(), "未找到指定内容！")});
}

// The window shows record 2 when the switch happens, so paging leads to 3 or 1, while a search
// still begins at the top and continues from 1 to 4.
void TestIncompatibilityWindow::tableKeptAcrossACatalogueSwitch_data()
{
    QTest::addColumn<QString>("script"); // run after the switch
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("broughtForward"); // 食物相克查询 chosen again first

    // The table stays on the record the window showed.
    QTest::newRow("brought forward") << "" << "螃蟹|柿子|说法二@2 +-" << true;
    QTest::newRow("下一条") << "下一条" << "牛奶|鸡蛋|说法三@3 +-" << false;
    QTest::newRow("上一条") << "上一条" << "鸡蛋|豆浆|说法一@1 +-" << false;
    QTest::newRow("searches") << "query 鸡蛋;查询;继续查询" << "鸡蛋|糖精|说法四@4 ++" << false;
    QTest::newRow("brought forward, then 下一条") << "下一条"
                                                  << "牛奶|鸡蛋|说法三@3 +-" << true;
}

void TestIncompatibilityWindow::tableKeptAcrossACatalogueSwitch()
{
    QFETCH(QString, script);
    QFETCH(QString, after);
    QFETCH(bool, broughtForward);

    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.chooseMenuItem("食物相克查询");
    run("下一条");
    h.clickNavigation(3); // closes the main window's catalogue only
    QVERIFY(fixture::openCatalogueFiles().contains("xksj.edb"));
    QCOMPARE(shown(), QStringLiteral("螃蟹|柿子|说法二@2 +-"));

    if (broughtForward)
        h.chooseMenuItem("食物相克查询");
    run(script);
    QCOMPARE(shown(), after);
    QCOMPARE(messages(), QStringList());
    QCOMPARE(control<ui::StatusBar>("状态条1")->partText(5), QStringLiteral("7"));
    // The main window goes on with its own catalogue.
    QCOMPARE(h.store.alias(), std::string("slys"));
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
    QCOMPARE(h.state.openCatalogue, std::string("slys"));
}

void TestIncompatibilityWindow::tableMissing()
{
    MainWindowHarness h;
    QVERIFY(startWith(h, false));
    h.chooseMenuItem("食物相克查询");
    QVERIFY(incompatibilityWindow());
    const QString failure = message(0, defaultTitle(),
                                    "数据库打开错误，请重新启动软件，若有什么问题请致信于作者！！");
    QCOMPARE(messages(), QStringList{failure});
    QCOMPARE(ui::Dialogs::shown().last().details, QStringLiteral("xksj.edb：文件不存在"));
    QCOMPARE(shown(), QStringLiteral("||@ ++"));
    QCOMPARE(control<ui::StatusBar>("状态条1")->partText(5), QString());
    // Each button tries the table again, and says when it still can't.
    run("下一条;query 甲;查询;继续查询");
    // One failure from opening the window and one each from 下一条, 查询 and 继续查询. Filling the query
    // box raises none.
    QCOMPARE(messages(), QStringList(4, failure));
    QCOMPARE(shown(), QStringLiteral("||@ ++"));

    // Once the table is there, the next use opens it on its first record
    // and goes on from there.
    QVERIFY(h.makeCatalogue("xksj", pairs));
    run("下一条");
    // The table opens on record 1 and the same click moves on to 2. Paging does not touch the
    // search buttons, so they keep the "++" of the failed opening.
    QCOMPARE(shown(), QStringLiteral("螃蟹|柿子|说法二@2 ++"));
    QCOMPARE(control<ui::StatusBar>("状态条1")->partText(5), QStringLiteral("7"));
    // The main window still works on its catalogue.
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
}

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TestIncompatibilityWindow)
#include "TestIncompatibilityWindow.moc"
