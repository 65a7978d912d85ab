#include "Dialogs.h"
#include "MainWindowHarness.h"
#include "ToolBar.h"
#include "TreeView.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

using namespace harness;

namespace {

const QStringList aliases{"", "data", "swsj", "slys", "wdsj"}; // by navigation button
const QStringList displayNames{"", "家庭食疗数据库", "家庭食疗食物", "家庭食疗药膳",
                               "我的家庭食疗"};

const QString notFound = QStringLiteral("未找到指定内容！");
const QString emptyQuery = QStringLiteral("请输入欲查询的内容！");

// The same categories and names in every catalogue; the other fields name the
// catalogue, so that a panel filled from the wrong one shows.
// Tree rows: 0 感冒调养, 1 葱白生姜汤, 2 紫苏姜枣茶, 3 Vitamin, 4 Apple, 5 咳嗽调养,
// 6 川贝炖梨, 7 润肺, 8 百合银耳羹, 9 End, 10 白萝卜汤.
Entries sample(const QString& alias)
{
    const QList<QStringList> heads{{"感冒调养", "葱白生姜汤"}, {"感冒调养", "紫苏姜枣茶"},
                                   {"Vitamin", "Apple"},       {"咳嗽调养", "川贝炖梨"},
                                   {"润肺", "百合银耳羹"},     {"End", "白萝卜汤"}};
    Entries entries;
    for (int i = 0; i < heads.size(); ++i) {
        const QString tag = QStringLiteral("%1 %2 ").arg(alias).arg(i + 1);
        entries << (heads[i] + QStringList{tag + "原料", tag + "制作", tag + "服法", tag + "功效"});
    }
    return entries;
}

constexpr int rowOfRecord2 = 2;

// The tree row that stands for each record of sample().
int rowOf(int record)
{
    constexpr int rows[] = {-1, 1, 2, 4, 6, 8, 10};
    return rows[record];
}

bool startWithAll(MainWindowHarness& h)
{
    for (int k = 1; k <= 4; ++k) {
        if (!h.makeCatalogue(aliases[k], sample(aliases[k])))
            return false;
    }
    return h.start();
}

// Opens catalogue `button` and shows its record 2 by selecting it in the tree.
bool openAndSelectRecord2(MainWindowHarness& h, int button)
{
    h.clickNavigation(button);
    // The toolbar's 查询 button uncovers the search group in the personal catalogue.
    if (button == 4)
        h.controls().editToolBar->hide();
    return h.clickItem(rowOfRecord2);
}

// The panel that shows catalogue `button`'s entries, and the one that does not.
QStringList panelOf(const MainWindowHarness& h, int button)
{
    return button == 2 ? h.foodPanel() : h.recipePanel();
}

QStringList otherPanelOf(const MainWindowHarness& h, int button)
{
    return button == 2 ? h.recipePanel() : h.foodPanel();
}

} // namespace

class TestSearch final : public QObject
{
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void emptyCatalogue_data();
    void emptyCatalogue();
    void everySearchStartsAtRecord1();
    void stepping_data();
    void stepping();
    void keepsToItsOwnCatalogue();
    void enterSearches();
    void editedCatalogueSearchedAfresh();
};

void TestSearch::search_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("shown");       // record in the panel afterwards
    QTest::addColumn<QString>("message"); // empty: none

    const QString none;
    const QString missed = message(64, defaultTitle(), notFound);
    const QString refused = message(16, QStringLiteral("错误"), emptyQuery);

    QTest::newRow("main: part of a category") << 1 << "感冒" << 1 << none;
    QTest::newRow("main: spaces around the query") << 1 << "  咳嗽调养  " << 4 << none;
    QTest::newRow("main: other letter case") << 1 << "vitamin" << 3 << none;
    QTest::newRow("main: full-width letters") << 1 << "ＶＩＴ" << 3 << none;
    QTest::newRow("main: a name is not searched") << 1 << "紫苏姜枣茶" << 2 << missed;
    QTest::newRow("main: spaces only") << 1 << "   " << 2 << refused;
    QTest::newRow("main: nothing typed") << 1 << "" << 2 << refused;
    QTest::newRow("main: pinyin of a category") << 1 << "kesou" << 4 << none;
    QTest::newRow("main: initials") << 1 << "gmty" << 1 << none;
    QTest::newRow("main: traditional characters") << 1 << "潤肺" << 5 << none;
    QTest::newRow("main: pinyin that no category reads") << 1 << "xqzz" << 2 << missed;
    QTest::newRow("dishes: category") << 3 << "润肺" << 5 << none;
    QTest::newRow("personal: category") << 4 << "咳嗽" << 4 << none;
    QTest::newRow("personal: spaces only") << 4 << " " << 2 << refused;

    // A miss in the foods catalogue shows where the search started, record 1.
    QTest::newRow("foods: name") << 2 << "川贝" << 4 << none;
    QTest::newRow("foods: spaces around the query") << 2 << " 百合 " << 5 << none;
    QTest::newRow("foods: full-width lower case") << 2 << "ａｐｐ" << 3 << none;
    QTest::newRow("foods: pinyin of a name") << 2 << "chuanbei" << 4 << none;
    QTest::newRow("foods: a category is not searched") << 2 << "调养" << 1 << missed;
    QTest::newRow("foods: spaces only") << 2 << "  " << 2 << refused;
}

void TestSearch::search()
{
    QFETCH(int, button);
    QFETCH(QString, query);
    QFETCH(int, shown);
    QFETCH(QString, message);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(startWithAll(h));
    QVERIFY(openAndSelectRecord2(h, button));
    // A mark in the panel the catalogue does not use, which the search must leave.
    if (button == 2)
        h.fillBoxes("旧", 7, 12);
    else
        h.fillBoxes("旧", 1, 6);
    ui::Dialogs::clearShown();

    h.search(query);
    QCOMPARE(messages(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(h.controls().databaseBox->text(), displayNames[button]);
    QCOMPARE(panelOf(h, button), panelOrder(sample(aliases[button])[shown - 1]));
    if (message.isEmpty())
        QCOMPARE(h.store.recordNumber(), shown);
    // The tree selects the entry shown, as a click on it would, which empties
    // the other panel too; a search that shows nothing new leaves both.
    QCOMPARE(h.selectedRow(), rowOf(shown));
    QCOMPARE(h.state.savedSelection, rowOf(shown));
    QCOMPARE(h.state.selectedRecord, shown);
    QCOMPARE(otherPanelOf(h, button),
             QStringList(6, rowOf(shown) == rowOfRecord2 ? QStringLiteral("旧") : QString()));
}

void TestSearch::emptyCatalogue_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("panel"); // the open catalogue's panel afterwards

    QTest::newRow("main keeps its panel") << 1 << QStringList(6, "旧");
    QTest::newRow("foods empties its panel") << 2 << QStringList(6, QString());
}

void TestSearch::emptyCatalogue()
{
    QFETCH(int, button);
    QFETCH(QStringList, panel);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {}));
    QVERIFY(h.makeCatalogue("swsj", {}));
    QVERIFY(h.start());
    h.clickNavigation(button);
    h.fillBoxes("旧");

    h.search("Vitamin");
    QCOMPARE(messages(), QStringList{message(64, defaultTitle(), notFound)});
    QCOMPARE(panelOf(h, button), panel);
}

void TestSearch::everySearchStartsAtRecord1()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(startWithAll(h));
    const QStringList first = panelOrder(sample("data")[0]);

    h.search("调养");
    QCOMPARE(h.recipePanel(), first);
    h.clickSearch();
    QCOMPARE(h.recipePanel(), first);

    // Record 2 matches too, but a search from record 3 still finds record 1.
    QVERIFY(h.clickItem(4)); // Apple, record 3
    h.clickSearch();
    QCOMPARE(h.recipePanel(), first);
    QCOMPARE(h.store.recordNumber(), 1);
    QVERIFY(messages().isEmpty());
}

void TestSearch::stepping_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("hit");
    QTest::addColumn<int>("after"); // the hit itself: nothing happens

    QTest::newRow("下一条 after a hit on record 5") << 1 << "润肺" << true << 5 << 6;
    QTest::newRow("上一条 after a hit on record 5") << 1 << "润肺" << false << 5 << 4;
    QTest::newRow("下一条 on the last record") << 1 << "End" << true << 6 << 6;
    QTest::newRow("上一条 on record 1") << 1 << "感冒" << false << 1 << 1;
    QTest::newRow("dishes: 下一条") << 3 << "Vitamin" << true << 3 << 4;
}

void TestSearch::stepping()
{
    QFETCH(int, button);
    QFETCH(QString, query);
    QFETCH(bool, forward);
    QFETCH(int, hit);
    QFETCH(int, after);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(startWithAll(h));
    QVERIFY(openAndSelectRecord2(h, button));
    h.search(query);
    QCOMPARE(h.store.recordNumber(), hit);
    // A mark that only a refill would overwrite.
    const QString mark = QStringLiteral("标记");
    h.fillBoxes(mark);

    forward ? h.clickNext() : h.clickPrevious();
    QCOMPARE(h.store.recordNumber(), after);
    if (after == hit)
        QCOMPARE(h.recipePanel(), QStringList(6, mark));
    else
        QCOMPARE(h.recipePanel(), panelOrder(sample(aliases[button])[after - 1]));
    QCOMPARE(h.selectedRow(), rowOf(after));
    QCOMPARE(h.state.savedSelection, rowOf(after));
    QCOMPARE(h.state.selectedRecord, after);
    QVERIFY(messages().isEmpty());
}

void TestSearch::keepsToItsOwnCatalogue()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(startWithAll(h));
    const Entries data = sample("data");
    Entries other;
    for (int i = 1; i <= 8; ++i)
        other << Entry{"Vitamin B", QStringLiteral("别的%1").arg(i), "别的", "别的", "别的",
                       "别的"};
    QVERIFY(h.makeCatalogue("other", other));
    // Another window opens its database beside the catalogue, through a
    // handle of its own, and moves on it.
    CatalogueHandle otherWindow(&h.handles);
    auto openOther = [&otherWindow] {
        QVERIFY(otherWindow.open("other"));
        otherWindow.goTo(5);
    };

    openOther();
    QVERIFY(h.clickItem(rowOfRecord2));
    QCOMPARE(h.recipePanel(), panelOrder(data[1]));

    openOther();
    h.clickNext();
    QCOMPARE(h.recipePanel(), panelOrder(data[2]));

    openOther();
    h.clickPrevious();
    QCOMPARE(h.recipePanel(), panelOrder(data[1]));

    openOther();
    h.search("Vitamin");
    QCOMPARE(h.recipePanel(), panelOrder(data[2]));
    QCOMPARE(h.controls().databaseBox->text(), displayNames[1]);

    openOther();
    h.window().controls().menuActions.at("刷新")->trigger();
    QCOMPARE(h.items().size(), 11);
    QCOMPARE(h.items().first().data().toString(), QStringLiteral("感冒调养"));
    QVERIFY(messages().isEmpty());
}

void TestSearch::enterSearches()
{
    MainWindowHarness h;
    QVERIFY(startWithAll(h));
    h.typeQuery("runfei");
    QTest::keyClick(h.controls().queryBox, Qt::Key_Return);
    QCOMPARE(h.recipePanel(), panelOrder(sample("data")[4]));
    QCOMPARE(messages(), QStringList());
}

void TestSearch::editedCatalogueSearchedAfresh()
{
    // The folded categories are kept between searches, but not past a change.
    MainWindowHarness h;
    QVERIFY(startWithAll(h));
    QVERIFY(openAndSelectRecord2(h, 4));
    h.search("kesou");
    QCOMPARE(h.recipePanel(), panelOrder(sample("wdsj")[3]));
    h.controls().editToolBar->show();
    QVERIFY(h.clickItem(0));
    h.clickEditButton(1);          // 编辑 on the category 感冒调养
    h.typeInto(8, "头痛调养");
    h.clickSave();
    h.controls().editToolBar->hide();
    ui::Dialogs::clearShown();
    h.search("toutong");
    QCOMPARE(messages(), QStringList());
    QCOMPARE(h.box(8), QStringLiteral("头痛调养"));
}

QTEST_MAIN(TestSearch)
#include "TestSearch.moc"
