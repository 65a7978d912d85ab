/*
 * Checks how the main window shares out extra room, scrolls when it is too small, and brings back
 * its kept geometry. The layout tests start a window through the harness, map its controls'
 * rectangles by object name, resize it, and compare a second map with the first. The geometry
 * tests instead make bare windows one after another: closing one writes settings that the next
 * reads in keepGeometryAcrossStarts(). Those settings outlive each test, so they are redirected
 * before the first window exists, and the geometry tests clear the MainWindow group before they
 * begin.
 */
#include "MainWindowHarness.h"
#include "PrivateSettings.h"
#include "TreeView.h"

#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <map>

using namespace harness;

namespace {

// The empty first entry lets button numbers 1 to 4 index the list directly.
const QStringList aliases{"", "data", "swsj", "slys", "wdsj"}; // by navigation button

bool makeAllCatalogues()
{
    for (int k = 1; k <= 4; ++k) {
        if (!MainWindowHarness::makeCatalogue(
                aliases[k], {{QStringLiteral("类"), QStringLiteral("名%1").arg(k)}}))
            return false;
    }
    return true;
}

using Places = std::map<QString, QRect>;

// Every named control inside the client area, at its place in its parent.
Places placesOf(MainWindow& window)
{
    // Keyed by object name, so the names must be unique for no control to drop out. Hidden
    // controls are included, and since geometry() is relative to the parent, a control inside a
    // panel that moves keeps its rectangle here.
    Places places;
    const QWidget* client = window.findChild<QWidget*>(QStringLiteral("client"));
    for (const QWidget* widget : client->findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            places[widget->objectName()] = widget->geometry();
    }
    return places;
}

QWidget* named(MainWindow& window, const QString& name)
{
    return window.findChild<QWidget*>(name);
}

// Makes the client area `extra` larger than its design, as a user dragging
// the window's corner does.
bool enlarge(MainWindow& window, QSize extra)
{
    // The extra is added to the window's present size but awaited against the designed client
    // size, so the window must still be at its design when this is called. Returns false if the
    // client area does not get there before the wait runs out.
    QWidget* client = named(window, QStringLiteral("client"));
    window.resize(window.size() + extra);
    return QTest::qWaitFor([&] {
        return client->size() == QSize(MainWindow::clientWidth, MainWindow::clientHeight) + extra;
    });
}

// Listed from top to bottom: the test works out each box's expected top from the end of the one
// before it.
const QStringList foodRows{"编辑框3", "编辑框4", "编辑框5", "编辑框6"};
const QStringList recipeRows{"编辑框9", "编辑框10", "编辑框11", "编辑框12"};
const std::map<QString, QString> labelOf{
    {"编辑框3", "标签5"},  {"编辑框4", "标签6"},   {"编辑框5", "标签7"},   {"编辑框6", "标签8"},
    {"编辑框9", "标签11"}, {"编辑框10", "标签12"}, {"编辑框11", "标签13"}, {"编辑框12", "标签14"}};
// They keep the panel's right edge.
const QStringList rightHand{"按钮2", "按钮3", "按钮4", "按钮5", "分组框4"};

} // namespace

// Qt Test runs initTestCase() once before the others, then each slot once for every row of its
// _data() partner.
class TestWindowSize final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void extraRoomGoesToTreeAndTexts_data();
    void extraRoomGoesToTreeAndTexts();
    void smallWindowScrollsToEveryControl_data();
    void smallWindowScrollsToEveryControl();
    void keepsSizeAndMaximizedState();
    void keptGeometryStaysOnScreen_data();
    void keptGeometryStaysOnScreen();

private:
    QSettings settings() const
    {
        // QSettings can be neither copied nor moved, so the temporary has to be returned directly.
        // Each call gives a new object on the same store.
        return QSettings(QStringLiteral("Vandrel"), QStringLiteral("Vandrel"));
    }
};

void TestWindowSize::initTestCase()
{
    // Kept sizes go to a throwaway settings folder, rid of an earlier run's.
    QStandardPaths::setTestModeEnabled(true);
    fixture::usePrivateSettings();
    // Must follow the redirection above, or it would remove the group from the ordinary settings.
    // Removing a group name removes all keys under it.
    settings().remove(QStringLiteral("MainWindow"));
}

void TestWindowSize::extraRoomGoesToTreeAndTexts_data()
{
    QTest::addColumn<int>("before"); // the catalogue shown while the window grows
    QTest::addColumn<int>("after");  // and the one switched to afterwards
    QTest::addColumn<QSize>("extra");

    QTest::newRow("main catalogue") << 1 << 1 << QSize(300, 200);
    QTest::newRow("foods catalogue") << 2 << 2 << QSize(120, 90);
    // 13 extra pixels cannot be split evenly over four boxes, so this row exercises the rounding.
    QTest::newRow("personal catalogue, odd sizes") << 4 << 4 << QSize(37, 13);
    // Where the two numbers differ, the window grows in one catalogue's layout and is measured in
    // another's, so switching must lay out for the present size, not the designed one.
    QTest::newRow("main, then foods") << 1 << 2 << QSize(200, 150);
    QTest::newRow("foods, then personal") << 2 << 4 << QSize(50, 333);
    QTest::newRow("personal, then dishes") << 4 << 3 << QSize(10, 70);
}

void TestWindowSize::extraRoomGoesToTreeAndTexts()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QSize, extra);
    const int dw = extra.width();
    const int dh = extra.height();

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeAllCatalogues());
    QVERIFY(h.start());
    MainWindow& window = h.window();
    // The designed places, in the layout of the catalogue finally shown.
    h.clickNavigation(after);
    const Places design = placesOf(window);
    // Back to the first catalogue, so that the resize itself happens in its layout.
    h.clickNavigation(before);

    QVERIFY(enlarge(window, extra));
    h.clickNavigation(after);
    const Places grown = placesOf(window);
    QCOMPARE(grown.size(), design.size());

    // The bar grows; the tree under the chosen button takes the extra height,
    // the buttons below it stay at the bottom.
    QCOMPARE(grown.at("画板1"), design.at("画板1").adjusted(0, 0, 0, dh));
    QCOMPARE(grown.at("树型框1"), design.at("树型框1").adjusted(0, 0, 0, dh));
    // With `after` 2 and 90 extra pixels, buttons 1 and 2 stay put while 3 and 4 move down by 90.
    for (int k = 1; k <= 4; ++k) {
        const QString button = QStringLiteral("图形按钮%1").arg(k);
        QCOMPARE(grown.at(button), design.at(button).translated(0, k <= after ? 0 : dh));
    }

    // The panels grow; each memo box is wider, their heights share the extra
    // height, and each label stays at its box's top.
    for (const char* panel : {"分组框2", "分组框3"})
        QCOMPARE(grown.at(panel), design.at(panel).adjusted(0, 0, dw, dh));
    for (const QStringList& rows : {foodRows, recipeRows}) {
        int heights = 0;
        // Starts one gap of 8 above the first box, so the gap check in the loop holds for that box
        // by construction; its real top is compared with the design after the loop.
        int previousEnd = grown.at(rows.first()).top() - 8;
        for (const QString& row : rows) {
            const QRect box = grown.at(row);
            QCOMPARE(box.left(), design.at(row).left());
            QCOMPARE(box.width(), design.at(row).width() + dw);
            QVERIFY2(box.height() >= design.at(row).height(), qPrintable(row));
            QCOMPARE(box.top(), previousEnd + 8);
            QCOMPARE(grown.at(labelOf.at(row)),
                     design.at(labelOf.at(row)).translated(0, box.top() - design.at(row).top()));
            heights += box.height() - design.at(row).height();
            // Top plus height, because QRect::bottom() is one pixel less than the true end.
            previousEnd = box.top() + box.height();
        }
        // Only the sum is fixed: 13 extra pixels may fall as 4, 3, 3 and 3, and which box takes
        // the odd one is left open.
        QCOMPARE(heights, dh);
        QCOMPARE(grown.at(rows.first()).top(), design.at(rows.first()).top());
    }
    for (const QString& name : rightHand)
        QCOMPARE(grown.at(name), design.at(name).translated(dw, 0));

    // The dividing line spans the width; everything else is as designed.
    QCOMPARE(grown.at("外形框1"), design.at("外形框1").adjusted(0, 0, dw, 0));
    // Catches every control not checked above, including ones added to the window later: such a
    // control must either stay put or be named in this list and given its own check.
    for (const auto& [name, place] : design) {
        const bool follows = name == "画板1" || name == "树型框1" || name.startsWith("图形按钮") ||
                             name == "分组框2" || name == "分组框3" || name == "外形框1" ||
                             foodRows.contains(name) || recipeRows.contains(name) ||
                             rightHand.contains(name) ||
                             std::any_of(labelOf.begin(), labelOf.end(),
                                         [&](const auto& pair) { return pair.second == name; });
        if (!follows)
            QVERIFY2(grown.at(name) == place, qPrintable(name));
    }

    // Made small again, the window shows the design as it was.
    window.resize(window.size() - extra);
    // Compares the complete map, so rounding done while growing must leave no trace. It polls
    // because the layout may settle only after the resize is delivered.
    QVERIFY(QTest::qWaitFor([&] { return placesOf(window) == design; }));
}

void TestWindowSize::smallWindowScrollsToEveryControl_data()
{
    QTest::addColumn<int>("k");

    QTest::newRow("main catalogue") << 1;
    QTest::newRow("foods catalogue") << 2;
    QTest::newRow("personal catalogue") << 4;
}

void TestWindowSize::smallWindowScrollsToEveryControl()
{
    QFETCH(int, k);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeAllCatalogues());
    QVERIFY(h.start());
    h.clickNavigation(k);
    MainWindow& window = h.window();
    QScrollArea* scroll = window.scrollArea();
    const Places design = placesOf(window);

    window.resize(600, 400);
    QWidget* viewport = scroll->viewport();
    // Strictly less: the menu bar alone would leave exactly this height, and a horizontal scroll
    // bar takes a further strip.
    QVERIFY(QTest::qWaitFor([&] { return viewport->height() < 400 - window.menuBar()->height(); }));
    // Never squeezed: the controls keep their designed places.
    QCOMPARE(scroll->widget()->size(), QSize(MainWindow::clientWidth, MainWindow::clientHeight));
    QCOMPARE(placesOf(window), design);

    int reached = 0;
    for (QWidget* widget : scroll->widget()->findChildren<QWidget*>()) {
        // The map also holds controls of a panel not shown, which cannot be scrolled to.
        // isVisible() stays true for a control that is merely scrolled out of view.
        if (!design.count(widget->objectName()) || !widget->isVisible())
            continue;
        scroll->ensureWidgetVisible(widget);
        // Mapped only after scrolling, since the position within the viewport changes with it.
        const QRect shown(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        // Enough of it shows to be clicked: a text box scrolls in as far as
        // its cursor, a control larger than the view shows a part.
        const QRect seen = viewport->rect() & shown;
        // A control 10 pixels wide must show whole, one 500 wide at least 16 pixels; the same goes
        // for heights.
        QVERIFY2(seen.width() >= std::min(shown.width(), 16) &&
                     seen.height() >= std::min(shown.height(), 16),
                 qPrintable(widget->objectName()));
        ++reached;
    }
    // Keeps the loop from passing because it skipped nearly everything.
    QVERIFY(reached > 20);

    // The far corner is reached by Tab as well: the view follows the focus.
    QWidget* last = h.controls().boxes[k == 2 ? 6 : 12];
    // The loop left the view wherever its last control was. From the top left corner the last box
    // is out of sight, as the next check confirms, so only the Tab press can bring it in.
    scroll->horizontalScrollBar()->setValue(0);
    scroll->verticalScrollBar()->setValue(0);
    QVERIFY(!viewport->rect().contains(last->mapTo(viewport, QPoint(0, 0))));
    QWidget* before = h.controls().boxes[k == 2 ? 5 : 11];
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), last);
    QVERIFY(viewport->rect().contains(last->mapTo(viewport, QPoint(0, 0))));
}

void TestWindowSize::keepsSizeAndMaximizedState()
{
    settings().remove(QStringLiteral("MainWindow"));
    {
        MainWindow first;
        first.keepGeometryAcrossStarts();
        // Nothing kept yet: the designed size.
        QCOMPARE(first.size(), QSize(794, first.menuBar()->sizeHint().height() + 520));
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        first.resize(700, 500);
        QVERIFY(first.close());
    }
    // Shows that closing wrote the geometry, so a failure further down lies in reading it back.
    QVERIFY(settings().contains(QStringLiteral("MainWindow/geometry")));
    {
        MainWindow second;
        second.keepGeometryAcrossStarts();
        QCOMPARE(second.size(), QSize(700, 500));
        second.showMaximized();
        // Maximizing is a request to the window system, which may answer later; closing sooner
        // could keep the unmaximized state.
        QVERIFY(QTest::qWaitFor([&] { return second.isMaximized(); }));
        QVERIFY(second.close());
    }
    MainWindow third;
    third.keepGeometryAcrossStarts();
    // A plain show(), so the maximized state can come only from what was kept.
    third.show();
    QVERIFY(QTest::qWaitForWindowExposed(&third));
    QVERIFY(third.isMaximized());
}

void TestWindowSize::keptGeometryStaysOnScreen_data()
{
    QTest::addColumn<QRect>("kept");

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen area of 1920 by 1080 this keeps 3840 by 2160.
    QTest::newRow("larger than the screen") << QRect(area.topLeft(), area.size() * 2);
    QTest::newRow("off the right and bottom")
        << QRect(area.bottomRight() + QPoint(100, 100), QSize(400, 300));
    // From an area starting at 0,0 the window runs from -900,-700 to about -500,-400, wholly
    // outside.
    QTest::newRow("off the left and top")
        << QRect(area.topLeft() - QPoint(900, 700), QSize(400, 300));
}

void TestWindowSize::keptGeometryStaysOnScreen()
{
    QFETCH(QRect, kept);

    settings().remove(QStringLiteral("MainWindow"));
    {
        MainWindow earlier;
        earlier.keepGeometryAcrossStarts();
        earlier.setGeometry(kept);
        // The window was never shown, but close() still delivers a close event, which is enough to
        // keep the geometry.
        QVERIFY(earlier.close());
    }
    MainWindow window;
    window.keepGeometryAcrossStarts();
    const QRect area = window.screen()->availableGeometry();
    QVERIFY2(area.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())));
    // The frame may be unknown until the window is shown, so the check is repeated afterwards,
    // when a title bar and borders count as well.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(area.contains(window.frameGeometry()));
}

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file, not in a header.
QTEST_MAIN(TestWindowSize)
#include "TestWindowSize.moc"
