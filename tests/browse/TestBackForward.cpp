#include "Dialogs.h"
#include "EditScript.h"
#include "MainWindowHarness.h"
#include "TreeView.h"

#include <QAction>
#include <QApplication>
#include <QTest>

using namespace harness;

namespace {

const Entries mainEntries = {{"甲类", "甲一"}, {"甲类", "甲二"}, {"乙类", "乙一"}};
const Entries foodEntries = {{"蔬菜类", "白菜"}};
const Entries dishEntries = {{"粥类", "红枣粥"}, {"粥类", "小米粥"}};
const Entries personalEntries = {{"我的类", "我的一"}, {"我的类", "我的二"}, {"我的类", "我的三"}};

// What the main window shows: the catalogue, the tree item selected and the
// name in the panel, then which of 后退 (<) and 前进 (>) can be chosen.
QString shows(MainWindowHarness& h)
{
    const int row = h.selectedRow();
    const QString item = row >= 0 ? h.items()[row].data().toString() : QStringLiteral("none");
    const QString panel = h.state.openCatalogue == "swsj" ? h.box(1) : h.box(7);
    QString offered;
    if (h.controls().menuActions.at("后退")->isEnabled())
        offered += '<';
    if (h.controls().menuActions.at("前进")->isEnabled())
        offered += '>';
    return QString::fromStdString(h.state.openCatalogue) + ':' + item + ':' + panel +
           (offered.isEmpty() ? QString() : ' ' + offered);
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class TestBackForward final : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
};

void TestBackForward::walk_data()
{
    // Steps as the edit scripts have them (select N, switch K, click 删除,
    // type N TEXT, save), and:
    //   search TEXT   查询 for TEXT
    //   next, previous 下一条, 上一条
    //   back, forward Alt+Left, Alt+Right; what the window then shows is noted
    //   copy          Ctrl+D (收入我的家庭食疗)
    //   look          what the window shows is noted
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("seen"); // each note, separated by " | "

    QTest::newRow("across catalogues, to either end")
        << "select 1; switch 2; select 1; switch 3; select 2; back; back; back; forward; "
           "forward; forward"
        << "swsj:白菜:白菜 <> | data:甲一:甲一 > | data:甲一:甲一 > | swsj:白菜:白菜 <> | "
           "slys:小米粥:小米粥 < | slys:小米粥:小米粥 <";
    QTest::newRow("查询, 上一条 and 下一条")
        << "look; search 乙; previous; previous; next; back; back; forward"
        << "data:none: | data:甲一:甲一 <> | data:甲二:甲二 <> | data:甲一:甲一 <>";
    QTest::newRow("a new entry after going back drops the forward part")
        << "select 1; select 2; select 4; back; back; switch 3; select 1; back; forward; forward"
        << "data:甲二:甲二 <> | data:甲一:甲一 > | data:甲一:甲一 > | slys:红枣粥:红枣粥 < | "
           "slys:红枣粥:红枣粥 <";
    QTest::newRow("back after a switch goes to the entry shown last")
        << "select 1; select 2; switch 2; look; back; back"
        << "swsj:none: < | data:甲二:甲二 < | data:甲一:甲一 >";
    QTest::newRow("a deleted entry is passed over")
        << "switch 4; select 2; switch 1; select 1; switch 4; select 2; click 删除; look; back; "
           "back; forward"
        << "wdsj:我的三:我的三 < | data:甲一:甲一 <> | data:甲一:甲一 > | "
           "wdsj:我的三:我的三 <";
    QTest::newRow("an entry moved by an insertion is found where it went")
        << "switch 4; select 3; switch 1; select 1; switch 4; select 1; click 前插; "
           "type 7 新的; save; look; back; back"
        << "wdsj:新的:新的 < | data:甲一:甲一 <> | wdsj:我的三:我的三 >";
    QTest::newRow("a copy comes next") << "select 2; copy; look; forward; back"
                                       << "data:甲二:甲二 > | wdsj:甲二:甲二 < | data:甲二:甲二 >";
}

void TestBackForward::walk()
{
    QFETCH(QString, steps);
    QFETCH(QString, seen);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", mainEntries) && h.makeCatalogue("swsj", foodEntries) &&
            h.makeCatalogue("slys", dishEntries) && h.makeCatalogue("wdsj", personalEntries));
    QVERIFY(h.start());
    QVERIFY(QTest::qWaitForWindowActive(&h.window()));

    QStringList notes;
    for (const QString& raw : steps.split(';')) {
        const QString step = raw.trimmed();
        const QString verb = step.section(' ', 0, 0);
        if (verb == "search") {
            h.search(step.section(' ', 1));
        } else if (verb == "next") {
            h.clickNext();
        } else if (verb == "previous") {
            h.clickPrevious();
        } else if (verb == "back" || verb == "forward") {
            // A walk says nothing, not even of what it passed over.
            ui::Dialogs::clearShown();
            press(verb == "back" ? Qt::Key_Left : Qt::Key_Right, Qt::AltModifier);
            notes << shows(h);
            QCOMPARE(messages(), QStringList());
        } else if (verb == "copy") {
            press(Qt::Key_D, Qt::ControlModifier);
        } else if (verb == "look") {
            notes << shows(h);
        } else {
            QVERIFY2(editscript::run(h, step), qPrintable(step));
        }
    }
    QCOMPARE(notes.join(" | "), seen);
}

QTEST_MAIN(TestBackForward)
#include "TestBackForward.moc"
