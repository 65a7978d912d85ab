#include "MainWindowHarness.h"
#include "TreeView.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>

using namespace harness;

namespace {

const QStringList aliases{"", "data", "swsj", "slys", "wdsj"}; // by navigation button

} // namespace

class TestKeyboard final : public QObject
{
    Q_OBJECT

private slots:
    void tabFollowsReadingOrder_data();
    void tabFollowsReadingOrder();
};

void TestKeyboard::tabFollowsReadingOrder_data()
{
    QTest::addColumn<int>("k"); // navigation button; negative: then 添加 clicked
    QTest::addColumn<QStringList>("order"); // after the tree, round to it again

    const QStringList navigation{"图形按钮1", "图形按钮2", "图形按钮3", "图形按钮4", "树型框1"};
    const QStringList search{"编辑框13", "查询名称", "按钮1"};
    const QStringList stepping{"按钮6", "按钮7"};
    const QStringList recipe{"编辑框7", "编辑框8", "编辑框9", "编辑框10", "编辑框11", "编辑框12"};
    const QStringList food{"编辑框1", "编辑框2", "编辑框3", "编辑框4", "编辑框5", "编辑框6"};

    QTest::newRow("main catalogue") << 1 << search + stepping + recipe + navigation;
    QTest::newRow("foods catalogue") << 2 << search + food + navigation;
    QTest::newRow("dishes catalogue") << 3 << search + stepping + recipe + navigation;
    // The edit toolbar covers the search group; 保存 and 取消, greyed out
    // until an edit button opens an edit session, then end the form.
    QTest::newRow("personal catalogue") << 4 << recipe + navigation;
    QTest::newRow("personal catalogue, editing")
        << -4 << recipe + QStringList{"按钮4", "按钮5"} + navigation;
}

void TestKeyboard::tabFollowsReadingOrder()
{
    QFETCH(int, k);
    QFETCH(QStringList, order);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    for (int j = 1; j <= 4; ++j)
        QVERIFY(MainWindowHarness::makeCatalogue(aliases[j], {{"类", "名"}}));
    QVERIFY(h.start());
    h.clickNavigation(std::abs(k));
    if (k < 0)
        h.clickEditButton(0); // 添加
    QVERIFY(QTest::qWaitForWindowActive(&h.window()));
    h.controls().tree->setFocus(Qt::MouseFocusReason);
    QCOMPARE(h.focusName(), QStringLiteral("树型框1"));

    QStringList visited;
    for (int i = 0; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << h.focusName();
    }
    QCOMPARE(visited, order);

    // Shift+Tab walks the same way back.
    QStringList back;
    for (int i = 0; i < order.size(); ++i) {
        back.prepend(h.focusName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    QCOMPARE(back, order);
}

QTEST_MAIN(TestKeyboard)
#include "TestKeyboard.moc"
