/*
 * Builds status bars from parts, then checks the labels inside them for position, width and text.
 * Parts are known by the index addPart() returns, counted from 0 in the order they were added.
 */
#include "StatusBar.h"

#include <QLabel>
#include <QTest>

using ui::StatusBar;

class TestStatusBar final : public QObject
{
    Q_OBJECT

private slots:
    void partsLaidLeftToRightAtTheirWidths();
    void partTexts();
};

void TestStatusBar::partsLaidLeftToRightAtTheirWidths()
{
    StatusBar bar;
    const QList<int> widths{160, 80, 240};
    for (int i = 0; i < widths.size(); ++i)
        QCOMPARE(bar.addPart(widths[i], QString::number(i)), i);
    QCOMPARE(bar.partCount(), 3);
    bar.resize(800, bar.sizeHint().height());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));

    const QList<QLabel*> parts = bar.findChildren<QLabel*>();
    QCOMPARE(parts.size(), 3);
    // Starting at -1 lets the first part sit at x = 0. QRect::right() is the last column inside
    // the part, so parts may touch but not overlap.
    int right = -1;
    for (int i = 0; i < parts.size(); ++i) {
        const QLabel* part = parts[i];
        QCOMPARE(part->text(), QString::number(i));
        QCOMPARE(part->width(), widths[i]);
        QCOMPARE(part->frameShadow(), QFrame::Sunken);
        QVERIFY(part->x() > right);
        right = part->geometry().right();
    }
}

void TestStatusBar::partTexts()
{
    StatusBar bar;
    bar.addPart(100);
    bar.addPart(100, QStringLiteral("共 12 条"));
    QCOMPARE(bar.partText(0), QString());
    QCOMPARE(bar.partText(1), QStringLiteral("共 12 条"));

    bar.setPartText(0, QStringLiteral("<b>枸杞</b>"));
    // With two parts, index 2 is just past the end: writing there changes nothing and adds no
    // part, and reading there or at -1 gives an empty string.
    bar.setPartText(2, QStringLiteral("无此栏"));
    QCOMPARE(bar.partText(0), QStringLiteral("<b>枸杞</b>"));
    QCOMPARE(bar.partText(1), QStringLiteral("共 12 条"));
    QCOMPARE(bar.partText(2), QString());
    QCOMPARE(bar.partText(-1), QString());
    QCOMPARE(bar.partCount(), 2);
    QCOMPARE(bar.findChildren<QLabel*>().first()->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TestStatusBar)
#include "TestStatusBar.moc"
