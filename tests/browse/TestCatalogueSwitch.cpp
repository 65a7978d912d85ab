#include "Dialogs.h"
#include "MainWindowHarness.h"
#include "PictureButton.h"
#include "StoreFixture.h"
#include "Text.h"
#include "ToolBar.h"
#include "ToolRun.h"
#include "TreeView.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

using namespace harness;

namespace {

const QStringList aliases{"", "data", "swsj", "slys", "wdsj"}; // by navigation button
const QStringList captions{"", "家庭食疗数据库：", "", "家庭食疗药膳：", "我的家庭食疗："};

const QString commonFailure =
    QStringLiteral("此数据库打开错误！请重新启动软件!若有什么问题请致信于作者！");
const QString dishesFailure =
    QStringLiteral("数据库打开错误，请重新启动软件，若有什么问题请致信于作者！！");

// One category item per catalogue, named after it, so the tree shows which one is open.
bool makeCatalogueOf(int k)
{
    return MainWindowHarness::makeCatalogue(
        aliases[k], {{aliases[k] + QStringLiteral("类"), QStringLiteral("名%1").arg(k)}});
}

bool makeAllCatalogues()
{
    for (int k = 1; k <= 4; ++k) {
        if (!makeCatalogueOf(k))
            return false;
    }
    return true;
}

QStringList itemTexts(const MainWindowHarness& h)
{
    QStringList texts;
    for (const QModelIndex& item : h.items())
        texts << item.data().toString();
    return texts;
}

// The catalogue the main window's handle has open, when the process really
// holds its file open. Catalogues shown before may stay open beside it, kept
// for going back to them.
QStringList openCatalogues(const MainWindowHarness& h)
{
    if (!h.store.isOpen())
        return {};
    const QString alias = QString::fromStdString(h.store.alias());
    for (const QString& name : fixture::openCatalogueFiles()) {
        if (QFileInfo(name).completeBaseName() == alias)
            return {alias};
    }
    return {alias + QStringLiteral(" (file not open)")};
}

} // namespace

class TestCatalogueSwitch final : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void sameButtonAgainRebuilds();
    void openFailure_data();
    void openFailure();
    void backAfterChange_data();
    void backAfterChange();
};

void TestCatalogueSwitch::layout_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("tops"); // 图形按钮2, 3, 4, then 树型框1

    const QList<QList<int>> tops{
        {}, {419, 434, 449, 15}, {15, 434, 449, 30}, {15, 30, 449, 45}, {15, 30, 45, 60}};
    // Every pair, so that each layout is reached from every other one and from itself.
    for (int from = 1; from <= 4; ++from) {
        for (int to = 1; to <= 4; ++to) {
            QTest::addRow("%s to %s", qPrintable(aliases[from]), qPrintable(aliases[to]))
                << from << to << tops[to];
        }
    }
}

void TestCatalogueSwitch::layout()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, tops);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeAllCatalogues());
    QVERIFY(h.start());
    h.clickNavigation(from);
    const QString captionBefore = h.controls().recipePanel->title();
    h.clickNavigation(to);
    const MainControls& c = h.controls();

    QList<int> actualTops;
    for (int k = 2; k <= 4; ++k)
        actualTops << c.navButtons[k]->y();
    actualTops << c.tree->y();
    QCOMPARE(actualTops, tops);

    // The four buttons and the tree tile the bar from top to bottom.
    QList<QRect> parts{c.tree->geometry()};
    for (int k = 1; k <= 4; ++k) {
        parts << c.navButtons[k]->geometry();
        QCOMPARE(c.navButtons[k]->height(), 15);
    }
    std::sort(parts.begin(), parts.end(),
              [](const QRect& a, const QRect& b) { return a.y() < b.y(); });
    int next = 0;
    for (const QRect& part : parts) {
        QCOMPARE(part.x(), 0);
        QCOMPARE(part.width(), 168);
        QCOMPARE(part.y(), next);
        next = part.y() + part.height();
    }
    QCOMPARE(next, c.navigationBar->height());
    QCOMPARE(next, 464);

    const bool foods = to == 2;
    const bool personal = to == 4;
    QCOMPARE(c.recipePanel->isVisible(), !foods);
    QVERIFY(c.foodPanel->isVisible());
    QCOMPARE(c.steppingGroup->isVisible(), !foods && !personal);
    QCOMPARE(c.previousButton->isVisible(), !foods && !personal);
    QCOMPARE(c.nextButton->isVisible(), !foods && !personal);
    QCOMPARE(c.editToolBar->isVisible(), personal);
    QVERIFY(c.searchGroup->isVisible());
    QCOMPARE(c.recipeSave->isVisible(), personal);
    QCOMPARE(c.recipeCancel->isVisible(), personal);
    if (foods) {
        QVERIFY(!c.foodSave->isVisible());
        QVERIFY(!c.foodCancel->isVisible());
    }
    // The foods catalogue leaves the hidden recipe panel's caption as it was.
    QCOMPARE(c.recipePanel->title(), foods ? captionBefore : captions[to]);

    QCOMPARE(itemTexts(h),
             (QStringList{aliases[to] + QStringLiteral("类"), QStringLiteral("名%1").arg(to)}));
    QCOMPARE(openCatalogues(h), QStringList{aliases[to]});
    QCOMPARE(h.state.openCatalogue, aliases[to].toStdString());
    QVERIFY(messages().isEmpty());
}

void TestCatalogueSwitch::sameButtonAgainRebuilds()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeAllCatalogues());
    QVERIFY(h.start());
    h.clickNavigation(3);
    QVERIFY(h.clickItem(1));
    const QStringList shown = h.recipePanel();
    QCOMPARE(shown.first(), QStringLiteral("名3"));

    // Added behind the program's back: only a fresh open and build can show it.
    QVERIFY(h.appendEntries("slys", {{"新类", "新名"}}));
    const QRect treeBefore = h.controls().tree->geometry();
    h.clickNavigation(3);

    QCOMPARE(itemTexts(h), (QStringList{"slys类", "名3", "新类", "新名"}));
    QCOMPARE(h.controls().tree->geometry(), treeBefore);
    QCOMPARE(h.selectedRow(), -1);
    // The switch reports no selection; with nothing selected the panel shows nothing.
    QCOMPARE(h.state.savedSelection, 1);
    QCOMPARE(h.recipePanel(), QStringList(6, QString()));
}

void TestCatalogueSwitch::openFailure_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");

    QTest::newRow("main") << 1 << commonFailure;
    QTest::newRow("foods") << 2 << commonFailure;
    QTest::newRow("dishes") << 3 << dishesFailure;
    // Not an empty catalogue without a word: the main catalogue's message.
    QTest::newRow("personal") << 4 << commonFailure;
}

void TestCatalogueSwitch::openFailure()
{
    QFETCH(int, button);
    QFETCH(QString, text);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeAllCatalogues());
    QVERIFY(h.start());
    // Another catalogue open first, so that a tree left over from it would show.
    h.clickNavigation(button == 1 ? 2 : 1);
    QVERIFY(QFile::remove(h.filePath(aliases[button] + ".edb")));
    ui::Dialogs::clearShown();

    h.clickNavigation(button);
    QCOMPARE(messages(), QStringList{message(0, defaultTitle(), text)});
    // Which file, and why, on the line under the message, and nowhere else.
    QCOMPARE(ui::Dialogs::shown().last().note, aliases[button] + ".edb：文件不存在");
    QCOMPARE(ui::Dialogs::shown().last().details, QString());
    QVERIFY(h.items().isEmpty());
    QCOMPARE(openCatalogues(h), QStringList{});
    QCOMPARE(h.store.alias(), std::string());
    // The bar is in the chosen catalogue's layout all the same.
    QCOMPARE(h.controls().tree->y(), 15 * button);

    // Once the file is back, the same button opens it.
    QVERIFY(makeCatalogueOf(button));
    ui::Dialogs::clearShown();
    h.clickNavigation(button);
    QVERIFY(messages().isEmpty());
    QCOMPARE(h.items().size(), 2);
}

void TestCatalogueSwitch::backAfterChange_data()
{
    QTest::addColumn<QString>("change"); // made to wdsj while the main catalogue is shown
    QTest::addColumn<QStringList>("items");

    QTest::newRow("unchanged") << "" << QStringList{"wdsj类", "名4"};
    QTest::newRow("cleared by the program") << "clear" << QStringList{};
    // The same size, and very likely the same modification time.
    QTest::newRow("name changed in place from outside")
        << "rename" << QStringList{"wdsj类", "名5"};
    QTest::newRow("added to from outside") << "append" << QStringList{"wdsj类", "名4", "新类", "新名"};
    QTest::newRow("replaced by an import") << "import" << QStringList{"导入类", "导入名"};
}

// Going back to a catalogue shown before shows its file as it is now.
void TestCatalogueSwitch::backAfterChange()
{
    QFETCH(QString, change);
    QFETCH(QStringList, items);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeAllCatalogues());
    QVERIFY(h.start());
    h.clickNavigation(4);
    QCOMPARE(itemTexts(h), (QStringList{"wdsj类", "名4"}));
    h.clickNavigation(1);

    if (change == "clear") {
        ui::Dialogs::setNextAnswer(ui::Dialogs::Yes);
        h.clickToolbarSlot(6);
        QCOMPARE(MainWindowHarness::storedEntries("wdsj"), Entries{});
    } else if (change == "rename") {
        CatalogueHandle other;
        QVERIFY(other.open("wdsj"));
        QVERIFY(other.modify({text::fromQString("wdsj类"), text::fromQString("名5")}));
    } else if (change == "append") {
        QVERIFY(h.appendEntries("wdsj", {{"新类", "新名"}}));
    } else if (change == "import") {
        QFile csv(h.filePath("new.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write("分类,名称,配料,做法,用法,功效\n导入类,导入名,,,,\n");
        csv.close();
        QCOMPARE(fixture::runTool({"import", "wdsj", "new.csv", "--replace"}).exitCode, 0);
    }
    QCOMPARE(h.state.openCatalogue, std::string("data"));

    h.clickNavigation(4);
    QCOMPARE(itemTexts(h), items);
    if (items.size() > 1) {
        QVERIFY(h.clickItem(1));
        QCOMPARE(h.box(7), items[1]);
    }
}

QTEST_MAIN(TestCatalogueSwitch)
#include "TestCatalogueSwitch.moc"
