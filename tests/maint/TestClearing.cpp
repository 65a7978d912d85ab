#include "MainWindowHarness.h"

#include "Dialogs.h"
#include "CatalogueHandle.h"
#include "StoreFixture.h"
#include "ToolBar.h"
#include "TreeView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace harness;

namespace {

const Entries recipes = sixFields({{"甲类", "甲一", "原料"}, {"甲类", "甲二"}, {"乙类", "乙一"}});
const Entries personal = sixFields({{"我的", "粥"}, {"我的", "汤"}});
const Entries pairs = {{"鸡蛋", "豆浆", ""}, {"螃蟹", "柿子", ""}, {"牛奶", "鸡蛋", ""}};

QWidget* incompatibilityWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == "IncompatibilityWindow" && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void clickInWindow(const QString& name)
{
    QTest::mouseClick(incompatibilityWindow()->findChild<QPushButton*>(name), Qt::LeftButton);
}

QString pairShown()
{
    QWidget* window = incompatibilityWindow();
    return window->findChild<QLineEdit*>("编辑框2")->text() + "|" +
           window->findChild<QLineEdit*>("编辑框3")->text();
}

} // namespace

// 数据清空 touches nothing until it is answered Yes, and a clearing that
// fails leaves the catalogue shown open.
class TestClearing final : public QObject
{
    Q_OBJECT

private slots:
    void answeredNoOrFailedTouchesNothing_data();
    void answeredNoOrFailedTouchesNothing();
    void clearedShowsNothing_data();
    void clearedShowsNothing();
};

void TestClearing::answeredNoOrFailedTouchesNothing_data()
{
    QTest::addColumn<bool>("fails"); // answered Yes, and the write fails
    QTest::newRow("answered No") << false;
    QTest::newRow("answered Yes, the write fails") << true;
}

void TestClearing::answeredNoOrFailedTouchesNothing()
{
    QFETCH(bool, fails);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", recipes) && h.makeCatalogue("wdsj", personal) &&
            h.makeCatalogue("xksj", pairs));
    QVERIFY(h.start());
    // The main catalogue stands on its second entry; the incompatibility
    // window, open beside it, on its second pair.
    h.chooseMenuItem("食物相克查询");
    QVERIFY(incompatibilityWindow());
    clickInWindow("按钮6"); // 下一条
    QVERIFY(h.clickItem(2));
    const QStringList panel = h.recipePanel();
    const QByteArray before = fixture::fileBytes("wdsj.edb");
    ui::Dialogs::clearShown();

    if (fails)
        CatalogueHandle::failWriteAfter(1);
    else
        ui::Dialogs::setNextAnswer(ui::Dialogs::No);
    h.clickToolbarSlot(6);
    CatalogueHandle::failWriteAfter(0);

    const QString warning = message(52, "注意！", "准备清空我的家庭食疗数据！");
    if (fails) {
        QCOMPARE(messages(),
                 (QStringList{warning, message(16, "错误", "我的家庭食疗数据库未能清空！")}));
    } else {
        QCOMPARE(messages(), QStringList{warning});
        QCOMPARE(ui::Dialogs::shown().first().defaultAnswer, ui::Dialogs::No);
    }
    QCOMPARE(fixture::fileBytes("wdsj.edb"), before);
    QCOMPARE(h.store.alias(), std::string("data"));
    QCOMPARE(h.state.openCatalogue, std::string("data"));
    QCOMPARE(h.controls().tree->count(), 5);
    QCOMPARE(h.selectedRow(), 2);
    QCOMPARE(h.recipePanel(), panel);
    // 下一条 goes on from the entry shown.
    h.clickNext();
    QCOMPARE(h.box(7), QStringLiteral("乙一"));

    // The incompatibility window goes on from its own record: its table was
    // never closed, or closed and opened again around the clearing.
    QVERIFY(fixture::openCatalogueFiles().contains("xksj.edb"));
    clickInWindow("按钮6");
    QCOMPARE(pairShown(), QStringLiteral("牛奶|鸡蛋"));
}

void TestClearing::clearedShowsNothing_data()
{
    QTest::addColumn<int>("button"); // the catalogue shown while clearing
    QTest::newRow("personal catalogue shown") << 4;
    QTest::newRow("main catalogue shown") << 1;
}

void TestClearing::clearedShowsNothing()
{
    QFETCH(int, button);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", recipes) && h.makeCatalogue("wdsj", personal));
    QVERIFY(h.start());
    h.clickNavigation(button);
    QVERIFY(h.clickItem(2));
    QVERIFY(!h.box(7).isEmpty());

    ui::Dialogs::setNextAnswer(ui::Dialogs::Yes);
    h.clickToolbarSlot(6);
    QCOMPARE(messages().last(), message(0, defaultTitle(), "我的家庭食疗数据库记录已清空！"));
    QVERIFY(MainWindowHarness::storedEntries("wdsj").isEmpty());

    // Nothing of the deleted entry is left on screen, and only the buttons
    // that need no selected item can be clicked.
    QCOMPARE(h.controls().tree->count(), 0);
    QCOMPARE(h.recipePanel(), QStringList(6, QString()));
    QCOMPARE(h.foodPanel(), QStringList(6, QString()));
    const ui::ToolBar& bar = *h.controls().editToolBar;
    for (int index = 0; index <= 9; ++index)
        QCOMPARE(bar.isButtonDisabled(index), index != 0 && index != 9);
    QVERIFY(!h.controls().recipeSave->isEnabled());
}

QTEST_MAIN(TestClearing)
#include "TestClearing.moc"
