/*
 * Exercises the dialog helpers in two ways: in test mode, where message() and input() return
 * scripted or default answers, and outside it, where a real modal box opens and a timer answers it
 * from within the box's own event loop. Test mode is on and the log of boxes is empty at the start
 * of every data row; a test that wants a real box switches the mode off before asking. Switching
 * it off afterwards also drops unused scripted answers, so no row inherits another's. Boxes are
 * logged in both modes.
 */
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace Dialogs = ui::Dialogs;

namespace {

const QString kAppName = QStringLiteral("家庭食疗参考");

// Sorting makes the result independent of the button order, which differs between platform styles.
// Lists compared with it must therefore be in code point order too: 取消, 否, 是.
QStringList buttonTexts(const QWidget* box)
{
    QStringList texts;
    for (const QAbstractButton* button : box->findChildren<QAbstractButton*>())
        texts << button->text();
    texts.sort();
    return texts;
}

// Once the next modal box is up, hands it to `act`; a box that `act` leaves
// open is closed so that a failing test cannot hang.
void whenBoxShows(std::function<void(QWidget*)> act)
{
    // The timer cannot fire until an event loop runs, and the modal box starts one, so this must
    // be queued before the call that opens the box and blocks. The tests' callbacks capture locals
    // by reference; those stay valid because the blocking call is made in the same function.
    QTimer::singleShot(0, [act] {
        QWidget* box = QApplication::activeModalWidget();
        // With no modal box up, `act` never runs and the caller's variables keep their starting
        // values, which the comparisons after the call then reject.
        if (!box)
            return;
        act(box);
        // An answered box has already hidden itself; only one still waiting for an answer needs
        // closing.
        if (box->isVisible())
            box->close();
    });
}

// Matches the whole caption. If no button carries it nothing is clicked, and whenBoxShows() closes
// the box, so the test goes on to fail on its answer and does not hang.
void clickButton(QWidget* box, const QString& text)
{
    for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            // The click may end the box, so the loop stops here and touches no further button.
            button->click();
            return;
        }
    }
}

} // namespace

class TestDialogs final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultAnswers_data();
    void defaultAnswers();
    void scriptedAnswersTakenInOrder();
    void okBoxConsumesScriptedAnswer();
    void leavingTestModeDropsScript();
    void logRecordsEveryBox_data();
    void logRecordsEveryBox();
    void inputBoxesInTestMode();
    void realMessageBox_data();
    void realMessageBox();
    void realInputBox_data();
    void realInputBox();
    void boxWideEnough_data();
    void boxWideEnough();
};

void TestDialogs::initTestCase()
{
    // Boxes opened without a title are expected to show this name, so it has to be set before the
    // first test runs.
    QApplication::setApplicationDisplayName(kAppName);
}

void TestDialogs::init()
{
    // Runs before each data row, not just each test function, so the checks on the size of the log
    // can count from zero.
    Dialogs::setTestMode(true);
    Dialogs::clearShown();
}

void TestDialogs::cleanup()
{
    Dialogs::setTestMode(false);
}

void TestDialogs::defaultAnswers_data()
{
    // Codes and answers travel as int because flags are combined in the code column, and int needs
    // no metatype declaration to be stored in a test table.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("answer");
    QTest::newRow("plain") << int(Dialogs::Plain) << int(Dialogs::Ok);
    QTest::newRow("error") << int(Dialogs::Error) << int(Dialogs::Ok);
    QTest::newRow("warning") << int(Dialogs::Warning) << int(Dialogs::Ok);
    QTest::newRow("information") << int(Dialogs::Information) << int(Dialogs::Ok);
    QTest::newRow("yes no") << int(Dialogs::YesNo) << int(Dialogs::Yes);
    // DefaultNo does not change the answer in test mode: it is still Yes. In a real box the same
    // code makes Enter answer No, which realMessageBox() checks.
    QTest::newRow("destructive") << int(Dialogs::YesNo | Dialogs::DefaultNo) << int(Dialogs::Yes);
    QTest::newRow("yes no cancel") << int(Dialogs::YesNoCancel) << int(Dialogs::Yes);
}

void TestDialogs::defaultAnswers()
{
    QFETCH(int, code);
    QFETCH(int, answer);
    QCOMPARE(int(Dialogs::message(nullptr, QStringLiteral("文字"), code)), answer);
}

void TestDialogs::scriptedAnswersTakenInOrder()
{
    Dialogs::setNextAnswer(Dialogs::No);
    Dialogs::setNextAnswer(Dialogs::Yes);
    Dialogs::setNextAnswer(Dialogs::No);
    // Answers leave the queue in the order they were set: No, Yes, No. The fourth question finds
    // it empty and gets the default, Yes.
    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("一"), Dialogs::YesNo), Dialogs::No);
    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("二"), Dialogs::YesNo), Dialogs::Yes);
    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("三"), Dialogs::YesNo), Dialogs::No);
    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("四"), Dialogs::YesNo), Dialogs::Yes);
}

void TestDialogs::okBoxConsumesScriptedAnswer()
{
    Dialogs::setNextAnswer(Dialogs::No);
    // A box with only an OK button returns Ok whatever was scripted, yet it uses up the No. Had
    // the No stayed in the queue, the question below would get it and not the default Yes. A
    // script therefore needs one entry for every box, including plain notices.
    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("已保存"), Dialogs::Information),
             Dialogs::Ok);
    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("删除吗？"), Dialogs::YesNo), Dialogs::Yes);
}

void TestDialogs::leavingTestModeDropsScript()
{
    Dialogs::setNextAnswer(Dialogs::No);
    Dialogs::setNextInput(false, QStringLiteral("x"));
    // Going out of test mode and back must empty both queues, the one for messages and the one for
    // inputs, so the calls below see defaults only.
    Dialogs::setTestMode(false);
    Dialogs::setTestMode(true);

    QCOMPARE(Dialogs::message(nullptr, QStringLiteral("删除吗？"), Dialogs::YesNo), Dialogs::Yes);
    // A default input is accepted with empty text; starting from "old" shows that the variable is
    // really overwritten.
    QString text = QStringLiteral("old");
    QVERIFY(Dialogs::input(nullptr, QStringLiteral("名称"), {}, text));
    QCOMPARE(text, QString());
}

void TestDialogs::logRecordsEveryBox_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownTitle");
    QTest::addColumn<int>("code");
    QTest::newRow("own title") << QStringLiteral("提示") << QStringLiteral("提示")
                               << int(Dialogs::Warning);
    QTest::newRow("no title") << QString() << kAppName << int(Dialogs::YesNo);
}

void TestDialogs::logRecordsEveryBox()
{
    QFETCH(QString, title);
    QFETCH(QString, shownTitle);
    QFETCH(int, code);
    QCOMPARE(Dialogs::defaultTitle(), kAppName);

    // A first box with a different code and title goes ahead of the row's own, so the checks cover
    // the order of the log as well as its content.
    Dialogs::message(nullptr, QStringLiteral("第一"), Dialogs::Plain, QStringLiteral("甲"));
    Dialogs::message(nullptr, QStringLiteral("第二"), code, title);
    // This is a copy, so later changes to the log do not affect it.
    const QVector<Dialogs::Shown> shown = Dialogs::shown();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].text, QStringLiteral("第一"));
    QCOMPARE(shown[0].title, QStringLiteral("甲"));
    QCOMPARE(shown[1].text, QStringLiteral("第二"));
    QCOMPARE(shown[1].title, shownTitle);
    QCOMPARE(shown[1].code, code);
    QVERIFY(!shown[1].isInput);

    Dialogs::clearShown();
    QVERIFY(Dialogs::shown().isEmpty());
}

void TestDialogs::inputBoxesInTestMode()
{
    Dialogs::setNextInput(true, QStringLiteral("枸杞"));
    Dialogs::setNextInput(false, QStringLiteral("不用"));

    QString text;
    QVERIFY(Dialogs::input(nullptr, QStringLiteral("名称"), QStringLiteral("新建"), text));
    QCOMPARE(text, QStringLiteral("枸杞"));
    // The scripted text 不用 is discarded when the box is cancelled: the caller gets false and an
    // empty string, not the text and not the earlier value.
    QVERIFY(!Dialogs::input(nullptr, QStringLiteral("数量"), {}, text));
    QCOMPARE(text, QString());
    text = QStringLiteral("old");
    // The script is used up here, so this is the default: accepted, with empty text replacing
    // "old".
    QVERIFY(Dialogs::input(nullptr, QStringLiteral("备注"), {}, text));
    QCOMPARE(text, QString());

    const QVector<Dialogs::Shown> shown = Dialogs::shown();
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].text, QStringLiteral("名称"));
    QCOMPARE(shown[0].title, QStringLiteral("新建"));
    QCOMPARE(shown[1].title, kAppName);
    for (const Dialogs::Shown& box : shown) {
        QVERIFY(box.isInput);
        // Input boxes share the log with message boxes but have no code of their own, so they are
        // told apart by isInput and log 0.
        QCOMPARE(box.code, 0);
    }
}

void TestDialogs::realMessageBox_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("press"); // a button's caption, or the key Enter or Esc
    QTest::addColumn<int>("answer");

    // These lists are in the sorted order that buttonTexts() returns, not the order on screen.
    const QStringList ok{QStringLiteral("确定")};
    const QStringList yesNo{QStringLiteral("否"), QStringLiteral("是")};
    const QStringList yesNoCancel{QStringLiteral("取消"), QStringLiteral("否"),
                                  QStringLiteral("是")};
    const int destructive = Dialogs::YesNo | Dialogs::DefaultNo;
    QTest::newRow("plain") << int(Dialogs::Plain) << int(QMessageBox::NoIcon) << ok
                           << QStringLiteral("确定") << int(Dialogs::Ok);
    QTest::newRow("error") << int(Dialogs::Error) << int(QMessageBox::Critical) << ok
                           << QStringLiteral("确定") << int(Dialogs::Ok);
    QTest::newRow("warning") << int(Dialogs::Warning) << int(QMessageBox::Warning) << ok
                             << QStringLiteral("确定") << int(Dialogs::Ok);
    QTest::newRow("information") << int(Dialogs::Information) << int(QMessageBox::Information) << ok
                                 << QStringLiteral("确定") << int(Dialogs::Ok);
    // Enter and Esc rows send the key to the box and so test its default and escape buttons; the
    // other rows click a button by its caption.
    QTest::newRow("ok by Enter") << int(Dialogs::Error) << int(QMessageBox::Critical) << ok
                                 << QStringLiteral("Enter") << int(Dialogs::Ok);
    QTest::newRow("yes") << int(Dialogs::YesNo) << int(QMessageBox::Warning) << yesNo
                         << QStringLiteral("是") << int(Dialogs::Yes);
    QTest::newRow("no") << int(Dialogs::YesNo) << int(QMessageBox::Warning) << yesNo
                        << QStringLiteral("否") << int(Dialogs::No);
    QTest::newRow("yes no, Enter") << int(Dialogs::YesNo) << int(QMessageBox::Warning) << yesNo
                                   << QStringLiteral("Enter") << int(Dialogs::Yes);
    QTest::newRow("yes no, Esc") << int(Dialogs::YesNo) << int(QMessageBox::Warning) << yesNo
                                 << QStringLiteral("Esc") << int(Dialogs::No);
    // With DefaultNo a hasty Enter answers No, while without it Enter answers Yes. Esc gives No in
    // both cases.
    QTest::newRow("destructive, Enter") << destructive << int(QMessageBox::Warning) << yesNo
                                        << QStringLiteral("Enter") << int(Dialogs::No);
    QTest::newRow("destructive, Esc") << destructive << int(QMessageBox::Warning) << yesNo
                                      << QStringLiteral("Esc") << int(Dialogs::No);
    QTest::newRow("destructive, yes") << destructive << int(QMessageBox::Warning) << yesNo
                                      << QStringLiteral("是") << int(Dialogs::Yes);
    QTest::newRow("yes no cancel, Enter")
        << int(Dialogs::YesNoCancel) << int(QMessageBox::Warning) << yesNoCancel
        << QStringLiteral("Enter") << int(Dialogs::Yes);
    // Esc means Cancel when the box has such a button; a box with only yes and no treats it as No.
    QTest::newRow("yes no cancel, Esc")
        << int(Dialogs::YesNoCancel) << int(QMessageBox::Warning) << yesNoCancel
        << QStringLiteral("Esc") << int(Dialogs::Cancel);
    QTest::newRow("yes no cancel, no")
        << int(Dialogs::YesNoCancel) << int(QMessageBox::Warning) << yesNoCancel
        << QStringLiteral("否") << int(Dialogs::No);
    QTest::newRow("yes no cancel, cancel")
        << int(Dialogs::YesNoCancel) << int(QMessageBox::Warning) << yesNoCancel
        << QStringLiteral("取消") << int(Dialogs::Cancel);
}

void TestDialogs::realMessageBox()
{
    QFETCH(int, code);
    QFETCH(int, icon);
    QFETCH(QStringList, buttons);
    QFETCH(QString, press);
    QFETCH(int, answer);
    Dialogs::setTestMode(false);

    QString title;
    QString text;
    // No QMessageBox icon has the value -1, so a callback that never ran cannot pass for NoIcon,
    // which is 0.
    int shownIcon = -1;
    QStringList shownButtons;
    whenBoxShows([&](QWidget* widget) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (!box)
            return;
        // Everything is read before the key or click below, since answering ends the box.
        title = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        shownButtons = buttonTexts(box);
        if (press == QStringLiteral("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (press == QStringLiteral("Esc"))
            QTest::keyClick(box, Qt::Key_Escape);
        else
            clickButton(box, press);
    });
    // This call blocks until the queued callback has answered the box, so the captured values are
    // filled in once it returns.
    QCOMPARE(int(Dialogs::message(nullptr, QStringLiteral("删除这条记录吗？"), code)), answer);
    QCOMPARE(title, kAppName);
    QCOMPARE(text, QStringLiteral("删除这条记录吗？"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(Dialogs::shown().size(), 1);
    // The log leaves DefaultNo out: a box asked with YesNo | DefaultNo is logged as plain YesNo.
    // The row's code is masked in the same way before comparing.
    QCOMPARE(Dialogs::shown()[0].code, code & ~Dialogs::DefaultNo);
}

void TestDialogs::realInputBox_data()
{
    QTest::addColumn<QString>("click");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << QStringLiteral("确定") << true << QStringLiteral("红枣");
    // The callback types 红枣 in this row too, so the empty result shows that cancelling discards
    // what was typed.
    QTest::newRow("cancel") << QStringLiteral("取消") << false << QString();
}

void TestDialogs::realInputBox()
{
    QFETCH(QString, click);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    Dialogs::setTestMode(false);

    QString title;
    QString prompt;
    // The field is expected to open empty, so this starting value tells an empty field from one
    // that was never read.
    QString initialText = QStringLiteral("unread");
    QStringList shownButtons;
    whenBoxShows([&](QWidget* widget) {
        auto* box = qobject_cast<QInputDialog*>(widget);
        auto* field = widget->findChild<QLineEdit*>();
        if (!box || !field)
            return;
        title = box->windowTitle();
        prompt = box->labelText();
        initialText = field->text();
        shownButtons = buttonTexts(box);
        // Inserts at the cursor and does not replace, so the result is exactly 红枣 only if the
        // field was empty to begin with.
        field->insert(QStringLiteral("红枣"));
        clickButton(box, click);
    });
    QString typed = QStringLiteral("old");
    QCOMPARE(Dialogs::input(nullptr, QStringLiteral("食材名称"), QStringLiteral("查找"), typed),
             ok);
    QCOMPARE(typed, text);
    QCOMPARE(title, QStringLiteral("查找"));
    QCOMPARE(prompt, QStringLiteral("食材名称"));
    QCOMPARE(initialText, QString());
    // The outer parentheses keep the comma inside the braces from being taken as a separator
    // between macro arguments.
    QCOMPARE(shownButtons, (QStringList{QStringLiteral("取消"), QStringLiteral("确定")}));
    QCOMPARE(Dialogs::shown().size(), 1);
    QVERIFY(Dialogs::shown()[0].isInput);
}

void TestDialogs::boxWideEnough_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title"); // empty: the application's name
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("note"); // "input": an input box, with the text as its prompt

    const QString folder = QStringLiteral("/home/user/.local/share/vandrel/数据库备份/恢复前");
    QTest::newRow("short text, the application's name")
        << QStringLiteral("好") << QString() << int(Dialogs::Plain) << QString();
    QTest::newRow("the title Vandrel")
        << QStringLiteral("数据备份完毕！") << QStringLiteral("Vandrel") << int(Dialogs::Plain)
        << QString();
    QTest::newRow("yes and no") << QStringLiteral("删除吗？") << QStringLiteral("Vandrel")
                                << int(Dialogs::YesNo | Dialogs::DefaultNo) << QString();
    QTest::newRow("a folder in the note")
        << QStringLiteral("数据恢复完毕！") << QString() << int(Dialogs::Plain)
        << QStringLiteral("恢复前的数据已保存在：") + folder;
    // This note has two lines, and each is measured separately against the width of the label.
    QTest::newRow("folder and cause")
        << QStringLiteral("数据文件夹无法写入，Vandrel将以只读方式运行。")
        << QStringLiteral("注意！") << int(Dialogs::Warning)
        << QStringLiteral(
               "文件夹：/srv/shared/家庭食疗/vandrel-data-2026\n原因：Read-only file system");
    QTest::newRow("input box, a long title")
        << QStringLiteral("名称：") << QStringLiteral("我的家庭食疗数据库：为新的食疗分类命名")
        << int(Dialogs::Plain) << QStringLiteral("input");
}

void TestDialogs::boxWideEnough()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(int, code);
    QFETCH(QString, note);
    Dialogs::setTestMode(false);

    QString shownTitle;
    int boxWidth = 0;
    int noteWidth = 0;
    QFont noteFont;
    // The callback only measures and answers nothing; whenBoxShows() then closes the box, which
    // lets the blocking call below return.
    whenBoxShows([&](QWidget* box) {
        shownTitle = box->windowTitle();
        boxWidth = box->width();
        // This is the object name Qt gives the label for a message box's informative text. If the
        // label is not found, noteWidth stays 0 and any row with a note fails.
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
            noteWidth = label->contentsRect().width();
            noteFont = label->font();
        }
    });
    // The word is only a marker for the kind of box. Clearing it leaves no lines for the loop at
    // the end, which would otherwise measure it against a note width of 0.
    if (note == QStringLiteral("input")) {
        note.clear();
        QString typed;
        Dialogs::input(nullptr, text, title, typed);
    } else {
        Dialogs::message(nullptr, text, code, title, {}, note);
    }

    // A title bar holds, besides the title, the window's icon and its three
    // buttons, each at least 24 pixels wide.
    QFont titleFont = QApplication::font();
    // Bold text is usually wider than regular, so this asks for room enough even where title bars
    // use a bold font.
    titleFont.setBold(true);
    // The allowance is 4 × 24 = 96 pixels, so a title 200 pixels wide needs a box of at least 296.
    QVERIFY2(boxWidth >= QFontMetrics(titleFont).horizontalAdvance(shownTitle) + 4 * 24,
             qPrintable(QStringLiteral("%1 px for \"%2\"").arg(boxWidth).arg(shownTitle)));
    // Each line of the note, a path above all, fits on a line of its own.
    for (const QString& line : note.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(noteWidth >= QFontMetrics(noteFont).horizontalAdvance(line),
                 qPrintable(QStringLiteral("%1 px for \"%2\"").arg(noteWidth).arg(line)));
}

QTEST_MAIN(TestDialogs)
#include "TestDialogs.moc"
