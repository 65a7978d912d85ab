#include "Dialogs.h"
#include "MainWindowHarness.h"
#include "StoreFixture.h"
#include "Text.h"
#include "TreeView.h"

#include <QApplication>
#include <QTest>

using namespace harness;
using fixture::Record;

namespace {

Record gbk(std::initializer_list<const char*> utf8)
{
    Record record;
    for (const char* field : utf8)
        record.push_back(text::utf8ToGbk(field));
    return record;
}

// Fields as the files hold them: line ends of another system, blanks at the
// ends, a character outside GBK.
const std::vector<Record> mainRecords = {
    gbk({"补益类", "黄芪粥", "黄芪20克\r\n粳米100克\r\n", " 先煎黄芪，去渣取汁。", "早晚各一次 ",
         "补气𪚥。"}),
    gbk({"补益类", "山药粥", "山药。", "煮。", "温服。", "健脾。"}),
    gbk({"清热类", "绿豆汤", "绿豆。", "煮汤。", "凉饮。", "消暑。"}),
};
const std::vector<Record> dishRecords = {
    gbk({"粥类", "红枣粥", "红枣10枚。", "同煮成粥。", "早餐食用。", "补中益气。"}),
};
const std::vector<Record> foodRecords = {
    gbk({"蔬菜类", "山药", "淀粉。", "性平。", "无。", "煮粥。"}),
};
// 补益类 twice: a copy goes to the end of the first run.
const std::vector<Record> personalRecords = {
    gbk({"补益类", "我的粥", "米。", "", "", ""}),
    gbk({"补益类", "我的汤", "水。", "", "", ""}),
    gbk({"清热类", "绿豆汤", "另一种做法。", "", "", ""}),
    gbk({"补益类", "后来的", "", "", "", ""}),
};

const QString collected = QStringLiteral("已收入我的家庭食疗：");

bool startAll(MainWindowHarness& h)
{
    return h.isValid() && fixture::makeCatalogue("data", mainRecords) &&
           fixture::makeCatalogue("slys", dishRecords) &&
           fixture::makeCatalogue("swsj", foodRecords) &&
           fixture::makeCatalogue("wdsj", personalRecords) && h.start();
}

std::vector<Record> personalNow()
{
    CatalogueHandle reader;
    return reader.open("wdsj") ? fixture::readAll(reader) : std::vector<Record>{};
}

// Ctrl+D, as the user presses it in the main window.
void pressCollect()
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
}

} // namespace

class TestCollect final : public QObject
{
    Q_OBJECT

private slots:
    void copies_data();
    void copies();
    void keptPersonalCatalogueShowsTheCopy();
    void entryWithoutName_data();
    void entryWithoutName();
};

void TestCollect::copies_data()
{
    QTest::addColumn<int>("k");          // navigation button
    QTest::addColumn<int>("item");       // tree item clicked; -1 none
    QTest::addColumn<bool>("readOnly");  // the folder can't be written
    QTest::addColumn<QString>("source"); // alias and record copied, "" for none
    QTest::addColumn<int>("at");         // the copy's record in wdsj
    QTest::addColumn<QString>("box");    // the box shown

    QTest::newRow("existing category: end of its first run")
        << 1 << 1 << false << "data 1" << 3 << message(64, defaultTitle(), collected + "黄芪粥");
    QTest::newRow("new category, from the dishes")
        << 3 << 1 << false << "slys 1" << 5 << message(64, defaultTitle(), collected + "红枣粥");
    QTest::newRow("duplicate category and name")
        << 1 << 4 << false << "" << 0 << message(16, "错误", "该食疗分类及食疗名称已经存在！");
    QTest::newRow("food entry") << 2 << 1 << false << "" << 0
                                << message(16, "错误！", "食物条目不能收入我的家庭食疗。");
    QTest::newRow("nothing shown")
        << 1 << -1 << false << "" << 0 << message(16, "错误！", "请先在目录中选择一个条目！");
    QTest::newRow("a category item: nothing shown")
        << 1 << 0 << false << "" << 0 << message(16, "错误！", "请先在目录中选择一个条目！");
    QTest::newRow("the personal catalogue itself")
        << 4 << 1 << false << "" << 0
        << message(16, "错误！", "这个条目本就在我的家庭食疗中，无须收入。");
    QTest::newRow("read-only folder")
        << 1 << 1 << true << "" << 0
        << message(48, "注意！", "Vandrel正以只读方式运行，不能修改数据！");
}

void TestCollect::copies()
{
    QFETCH(int, k);
    QFETCH(int, item);
    QFETCH(bool, readOnly);
    QFETCH(QString, source);
    QFETCH(int, at);
    QFETCH(QString, box);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    h.state.readOnly = readOnly;
    const QByteArray before = fixture::fileBytes(h.filePath("wdsj.edb"));
    QVERIFY(!before.isEmpty());
    h.clickNavigation(k);
    if (item >= 0)
        QVERIFY(h.clickItem(item));
    const int selected = h.selectedRow();
    const QStringList panel = h.recipePanel() + h.foodPanel();
    QVERIFY(QTest::qWaitForWindowActive(&h.window()));
    ui::Dialogs::clearShown();

    pressCollect();
    QCOMPARE(messages(), QStringList{box});
    if (source.isEmpty()) {
        QCOMPARE(fixture::fileBytes(h.filePath("wdsj.edb")), before);
    } else {
        const std::vector<Record>& from = source.startsWith("data") ? mainRecords : dishRecords;
        std::vector<Record> expected = personalRecords;
        expected.insert(expected.begin() + (at - 1), from[source.section(' ', 1).toInt() - 1]);
        QCOMPARE(personalNow(), expected);
    }
    // The window still shows what it showed.
    QCOMPARE(h.selectedRow(), selected);
    QCOMPARE(h.recipePanel() + h.foodPanel(), panel);
}

// The personal catalogue shown before and kept while another is shown is
// read again when it is shown next: the copy is in its tree.
void TestCollect::keptPersonalCatalogueShowsTheCopy()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    h.clickNavigation(4);
    QCOMPARE(h.items().size(), 7);
    h.clickNavigation(1);
    QVERIFY(h.clickItem(1));
    QVERIFY(QTest::qWaitForWindowActive(&h.window()));
    pressCollect();
    QCOMPARE(messages(), QStringList{message(64, defaultTitle(), collected + "黄芪粥")});

    h.clickNavigation(4);
    QStringList tree;
    for (const QModelIndex& index : h.items())
        tree << index.data().toString();
    QCOMPARE(tree, (QStringList{"补益类", "我的粥", "我的汤", "黄芪粥", "清热类", "绿豆汤",
                                "补益类", "后来的"}));
    QVERIFY(h.clickItem(3));
    QCOMPARE(h.recipePanel(), (QStringList{"黄芪粥", "补益类", "黄芪20克\n粳米100克\n",
                                           " 先煎黄芪，去渣取汁。", "早晚各一次 ", "补气𪚥。"}));
}

void TestCollect::entryWithoutName_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("copied");

    // Its category item stands for it already: a second record of it would
    // be an entry no tree item shows.
    QTest::newRow("a category the personal catalogue has") << "补益类" << false;
    QTest::newRow("a new category") << "药茶类" << true;
}

// A record without a name, found by 查询, shows under its category's item.
void TestCollect::entryWithoutName()
{
    QFETCH(QString, category);
    QFETCH(bool, copied);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    const std::vector<Record> dishes = {dishRecords[0], gbk({category.toUtf8().constData()})};
    QVERIFY(fixture::makeCatalogue("data", mainRecords) && fixture::makeCatalogue("slys", dishes) &&
            fixture::makeCatalogue("wdsj", personalRecords) && h.start());
    h.clickNavigation(3);
    h.search(category);
    QCOMPARE(h.recipePanel().mid(0, 2), (QStringList{"", category}));
    QVERIFY(QTest::qWaitForWindowActive(&h.window()));
    ui::Dialogs::clearShown();

    pressCollect();
    std::vector<Record> expected = personalRecords;
    if (copied) {
        expected.push_back(gbk({category.toUtf8().constData(), "", "", "", "", ""}));
        QCOMPARE(messages(), QStringList{message(64, defaultTitle(), collected)});
    } else {
        QCOMPARE(messages(), QStringList{message(16, "错误", "该食疗分类及食疗名称已经存在！")});
    }
    QCOMPARE(personalNow(), expected);
}

QTEST_MAIN(TestCollect)
#include "TestCollect.moc"
