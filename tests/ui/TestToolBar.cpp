/*
 * Checks that the slots of a tool bar share one numbering, separators included, and that clicks,
 * tooltips, disabling and check flags all go by it. Each test builds its own bar, so no state
 * carries over. The tests that count clicks wait until the bar is exposed, and only then attach a
 * signal spy to clicked, so the spy holds just the clicks under test. The numbers they expect come
 * from the order in which fill adds the slots.
 */
#include "ToolBar.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using ui::ToolBar;

namespace {

// 0 新建, 1 separator, 2 删除, 3 separator, 4 退出
void fill(ToolBar& bar)
{
    bar.addButton(QStringLiteral("新建"), QStringLiteral("新建一条记录"));
    bar.addSeparatorSlot();
    bar.addButton(QStringLiteral("删除"), QStringLiteral("删除这条记录"));
    bar.addSeparatorSlot();
    bar.addButton(QStringLiteral("退出"));
}

// Null for a separator or an index past the end, because slotWidget gives null there and
// qobject_cast passes null on.
QToolButton* button(const ToolBar& bar, int index)
{
    return qobject_cast<QToolButton*>(bar.slotWidget(index));
}

} // namespace

class TestToolBar final : public QObject
{
    Q_OBJECT

private slots:
    void slotsNumberedInOrder();
    void clickPassesIndex_data();
    void clickPassesIndex();
    void disabledButtonIgnoresClicks();
    void checkFlagSurvivesClicks_data();
    void checkFlagSurvivesClicks();
};

void TestToolBar::slotsNumberedInOrder()
{
    ToolBar bar;
    QCOMPARE(bar.addButton(QStringLiteral("新建"), QStringLiteral("新建一条记录")), 0);
    QCOMPARE(bar.addSeparatorSlot(), 1);
    QCOMPARE(bar.addButton(QStringLiteral("删除")), 2);
    QCOMPARE(bar.slotCount(), 3);

    QCOMPARE(bar.caption(0), QStringLiteral("新建"));
    QCOMPARE(bar.tooltip(0), QStringLiteral("新建一条记录"));
    QCOMPARE(bar.caption(2), QStringLiteral("删除"));
    QCOMPARE(bar.tooltip(2), QString());
    // Hovering shows the given tooltip, and nothing for the button without one.
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Index 2 goes first, while no tip has been shown yet; after index 0 a tip could still be up
    // and be mistaken for one of its own.
    for (int index : {2, 0}) {
        QWidget* button = bar.slotWidget(index);
        QHelpEvent help(QEvent::ToolTip, button->rect().center(),
                        button->mapToGlobal(button->rect().center()));
        QApplication::sendEvent(button, &help);
        QCOMPARE(QToolTip::isVisible(), index == 0);
        QCOMPARE(QToolTip::text(), bar.tooltip(index));
    }
    QToolTip::hideText();
    QVERIFY(!bar.isSeparator(0));
    QVERIFY(bar.isSeparator(1));
    QVERIFY(!bar.isSeparator(3));

    QCOMPARE(bar.slotWidget(1), nullptr);
    QCOMPARE(bar.slotWidget(3), nullptr);
    for (int index : {0, 2}) {
        QToolButton* shown = button(bar, index);
        QVERIFY(shown);
        QCOMPARE(shown->text(), bar.caption(index));
        QCOMPARE(shown->toolButtonStyle(), Qt::ToolButtonTextOnly);
    }
}

void TestToolBar::clickPassesIndex_data()
{
    // Separators take numbers too: the third button is slot 4, where a count of buttons alone
    // would give 2.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("first by mouse") << 0 << true;
    QTest::newRow("after one separator by mouse") << 2 << true;
    QTest::newRow("after two separators by mouse") << 4 << true;
    QTest::newRow("after two separators by trigger") << 4 << false;
}

void TestToolBar::clickPassesIndex()
{
    QFETCH(int, index);
    QFETCH(bool, byMouse);
    ToolBar bar;
    fill(bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy spy(&bar, &ToolBar::clicked);

    if (byMouse)
        QTest::mouseClick(bar.slotWidget(index), Qt::LeftButton);
    else
        button(bar, index)->defaultAction()->trigger();
    // Exactly one signal by either route; a handler connected to both the widget and its action
    // would show up here as 2.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), index);
}

void TestToolBar::disabledButtonIgnoresClicks()
{
    ToolBar bar;
    fill(bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy spy(&bar, &ToolBar::clicked);

    bar.setButtonDisabled(2, true);
    QVERIFY(bar.isButtonDisabled(2));
    QVERIFY(!bar.isButtonDisabled(0));
    QTest::mouseClick(bar.slotWidget(2), Qt::LeftButton);
    QCOMPARE(spy.count(), 0);

    bar.setButtonDisabled(2, false);
    QVERIFY(!bar.isButtonDisabled(2));
    QTest::mouseClick(bar.slotWidget(2), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void TestToolBar::checkFlagSurvivesClicks_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("never checked") << false;
    QTest::newRow("checked") << true;
}

void TestToolBar::checkFlagSurvivesClicks()
{
    QFETCH(bool, checked);
    ToolBar bar;
    fill(bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    if (checked)
        bar.setButtonChecked(4, true);
    QSignalSpy spy(&bar, &ToolBar::clicked);

    // A checkable button flips at each click, so the state is compared inside the loop: after two
    // flips it would be back where it began.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(bar.slotWidget(4), Qt::LeftButton);
        QCOMPARE(bar.isButtonChecked(4), checked);
        QCOMPARE(button(bar, 4)->isChecked(), checked);
    }
    QCOMPARE(spy.count(), 2);

    // Once cleared, a click does not check it again.
    bar.setButtonChecked(4, false);
    QTest::mouseClick(bar.slotWidget(4), Qt::LeftButton);
    QVERIFY(!bar.isButtonChecked(4));
    QVERIFY(!button(bar, 4)->isChecked());
}

// Supplies main with a QApplication, so this file builds into a program of its own. The moc output
// is included because the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestToolBar)
#include "TestToolBar.moc"
