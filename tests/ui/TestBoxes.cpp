/*
 * Writes text into an input widget with setBoxText() and reads it back with boxText(), for
 * one-line and multi-line boxes alike. A value is also read through the widget's own getter, so
 * two helpers that merely agreed with each other would not pass. Widgets that are not text boxes,
 * and a null pointer, must read as empty.
 */
#include "Boxes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

class TestBoxes final : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void otherWidgetsAreIgnored();
    void longLineShowsItsStart();
};

void TestBoxes::roundTrip_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<QString>("text");

    QTest::newRow("one line, empty") << false << QString();
    QTest::newRow("one line, words") << false << QStringLiteral("山药粥");
    QTest::newRow("multi-line, empty") << true << QString();
    QTest::newRow("multi-line, lines")
        << true << QStringLiteral("粳米100克\n山药50克\n\n  煮粥，早晚服。");
}

void TestBoxes::roundTrip()
{
    QFETCH(bool, multiLine);
    QFETCH(QString, text);

    std::unique_ptr<QWidget> box;
    if (multiLine)
        box = std::make_unique<QPlainTextEdit>(QStringLiteral("旧内容\n第二行"));
    else
        box = std::make_unique<QLineEdit>(QStringLiteral("旧内容"));

    // The box starts with other text in it, so the empty rows prove that old content is replaced
    // and not kept or appended to.
    setBoxText(box.get(), text);
    QCOMPARE(boxText(box.get()), text);
    if (multiLine)
        QCOMPARE(static_cast<QPlainTextEdit*>(box.get())->toPlainText(), text);
    else
        QCOMPARE(static_cast<QLineEdit*>(box.get())->text(), text);
}

void TestBoxes::otherWidgetsAreIgnored()
{
    QLabel label(QStringLiteral("标签"));
    setBoxText(&label, QStringLiteral("改写"));
    QCOMPARE(label.text(), QStringLiteral("标签"));
    QCOMPARE(boxText(&label), QString());
    QCOMPARE(boxText(nullptr), QString());
}

void TestBoxes::longLineShowsItsStart()
{
    QLineEdit box;
    box.resize(60, 24);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // The text is 44 characters in a box 60 pixels wide, so it cannot all show; a cursor at 0
    // keeps the start in view.
    setBoxText(&box, QStringLiteral("开头") + QString(40, QChar(u'长')) + QStringLiteral("结尾"));
    QCOMPARE(box.cursorPosition(), 0);
}

QTEST_MAIN(TestBoxes)
#include "TestBoxes.moc"
