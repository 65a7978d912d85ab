/*
 * Opens the main window and its secondary windows on small catalogues and checks the names their
 * controls report through Qt's accessibility interface. Each test starts its own
 * MainWindowHarness, brings up the window in question and either collects the controls without a
 * name or compares single names with the expected text. The helpers ask the accessibility
 * interface rather than the widget's own properties, so a name Qt derives from a button's text or
 * a label counts as well.
 */
#include "MainWindowHarness.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

using namespace harness;

// What a screen reader on the accessibility bus hears for each control.
namespace {

// A widget without an accessibility interface gives an empty string, so unnamed() reports it like
// one whose name is empty.
QString spokenName(QWidget* widget)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// The casts also succeed for derived classes, so the program's own buttons, boxes and lists are
// covered as long as they derive from one of these. Plain labels and containers are left out and
// need no name.
bool isControl(QWidget* widget)
{
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
           qobject_cast<QAbstractItemView*>(widget) || qobject_cast<QGroupBox*>(widget);
}

// Controls of `window` without a spoken name, by object name and class.
QStringList unnamed(QWidget* window)
{
    QStringList missing;
    // Searches all levels below the window and includes hidden children, so a control that isn't
    // showing at the moment needs its name too.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (isControl(widget) && spokenName(widget).isEmpty())
            missing << widget->objectName() + " (" + widget->metaObject()->className() + ")";
    }
    return missing;
}

// Only visible windows count, since a closed one may still be among the top-level widgets. Gives
// null if there is none, which the caller has to check.
QWidget* shownWindow(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

} // namespace

class TestAccessibleNames final : public QObject
{
    Q_OBJECT

private slots:
    void mainWindowControlsAreNamed();
    void recipePanelNameFollowsItsCaption_data();
    void recipePanelNameFollowsItsCaption();
    void secondaryWindowControlsAreNamed_data();
    void secondaryWindowControlsAreNamed();
};

void TestAccessibleNames::mainWindowControlsAreNamed()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"甲类", "甲一"}}));
    QVERIFY(h.start());
    const QStringList missing = unnamed(&h.window());
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));

    // Picture buttons name their catalogue, boxes their label, without its colon.
    const QList<std::pair<const char*, QString>> expected{
        {"图形按钮1", "家庭食疗数据库"},
        {"图形按钮4", "我的家庭食疗"},
        {"编辑框7", "名称"},
        {"编辑框9", "原料"},
        {"编辑框1", "食品名称"},
        {"编辑框13", "您查询的数据库是"},
        {"查询名称", "请输入查询名称"},
        {"按钮1", "查询"},
    };
    for (const auto& [name, spoken] : expected) {
        auto* widget = h.window().findChild<QWidget*>(name);
        // Prints the object name if the widget isn't found, as the loop would not show otherwise
        // which row failed.
        QVERIFY2(widget, name);
        QCOMPARE(spokenName(widget), spoken);
    }
}

void TestAccessibleNames::recipePanelNameFollowsItsCaption_data()
{
    // The panel's name is checked only after the last click, so a row with two buttons shows
    // whether a name from the first one was kept or replaced.
    QTest::addColumn<QList<int>>("buttons"); // navigation buttons clicked in turn
    QTest::addColumn<QString>("spoken");
    QTest::newRow("dishes") << QList<int>{3} << "家庭食疗药膳";
    QTest::newRow("personal") << QList<int>{4} << "我的家庭食疗";
    QTest::newRow("back to the main catalogue") << QList<int>{4, 1} << "家庭食疗数据库";
    // The foods catalogue hides the recipe panel and leaves its caption.
    QTest::newRow("foods after dishes") << QList<int>{3, 2} << "家庭食疗药膳";
}

void TestAccessibleNames::recipePanelNameFollowsItsCaption()
{
    QFETCH(QList<int>, buttons);
    QFETCH(QString, spoken);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    // Makes a catalogue under each alias beforehand, so that no row clicks its way to a catalogue
    // that isn't there.
    for (const char* alias : {"data", "swsj", "slys", "wdsj"})
        QVERIFY(h.makeCatalogue(alias, {{"甲类", "甲一"}}));
    QVERIFY(h.start());
    for (int k : buttons)
        h.clickNavigation(k);
    QCOMPARE(spokenName(h.controls().recipePanel), spoken);
}

void TestAccessibleNames::secondaryWindowControlsAreNamed_data()
{
    QTest::addColumn<QString>("menuItem");
    QTest::addColumn<QString>("window");

    // Each row pairs the text of a menu item with the object name of the window it should open.
    QTest::newRow("system information") << "系统信息"
                                        << "SystemInfoWindow";
    QTest::newRow("incompatible foods") << "食物相克查询"
                                        << "IncompatibilityWindow";
    QTest::newRow("print preview") << "打印输出"
                                   << "PrintPreviewWindow";
    QTest::newRow("terms") << "许可协议"
                           << "TermsWindow";
    QTest::newRow("about") << "关于"
                           << "AboutWindow";
    QTest::newRow("meal plan") << "今日菜单…"
                               << "MealPlanWindow";
}

void TestAccessibleNames::secondaryWindowControlsAreNamed()
{
    QFETCH(QString, menuItem);
    QFETCH(QString, window);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    // The incompatible foods get a table of their own, xksj, with a single pair; every row makes
    // it so that all start from the same files.
    QVERIFY(h.makeCatalogue("data", {{"甲类", "甲一"}}) && h.makeCatalogue("xksj", {{"a", "b"}}));
    QFile ini("slxt.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[zxbb]\r\nrjbb=2.381\r\n") > 0);
    // Closed before the start, so that its content is on disk when the window is created.
    ini.close();
    QVERIFY(h.start());
    QVERIFY(h.clickItem(1));
    h.chooseMenuItem(menuItem);
    QWidget* shown = shownWindow(window);
    // Checked before unnamed(), which would dereference a null pointer if the menu item had opened
    // nothing.
    QVERIFY(shown);
    const QStringList missing = unnamed(shown);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
    // Closed so that the next row, looking for visible windows, doesn't meet this one.
    shown->close();
}

QTEST_MAIN(TestAccessibleNames)
#include "TestAccessibleNames.moc"
