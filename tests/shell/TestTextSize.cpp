#include "MainWindowHarness.h"
#include "PrivateSettings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QWheelEvent>
#include <map>

using namespace harness;

namespace {

const QString keptKey = QStringLiteral("TextSize/percent");
constexpr int designedPixels = 12; // the program's font, as the harness sets it

QSettings settings()
{
    return QSettings(QStringLiteral("Vandrel"), QStringLiteral("Vandrel"));
}

bool makeCatalogues()
{
    const Entries recipes{{"汤类", "红枣汤", "红枣十枚", "煮", "温服", "补血"}};
    return MainWindowHarness::makeCatalogue("data", recipes) &&
           MainWindowHarness::makeCatalogue("swsj", {{"果类", "红枣", "糖"}}) &&
           MainWindowHarness::makeCatalogue("slys", recipes) &&
           MainWindowHarness::makeCatalogue("wdsj", {}) &&
           MainWindowHarness::makeCatalogue("xksj", {{"猪肉", "菱角", "腹痛"}});
}

// A turn of the mouse wheel of `delta` eighths of a degree over `box`.
void turnWheel(QWidget* box, int delta, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = box;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(box))
        target = area->viewport();
    const QPointF at = target->rect().center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

// One step of the user's: a key with Ctrl ("=", "+", "-", "0"), or a wheel
// turn over 编辑框9 with Ctrl ("w+120") or without ("plain w-120").
void act(MainWindowHarness& h, const QString& step)
{
    static const std::map<QString, Qt::Key> keys{
        {"=", Qt::Key_Equal}, {"+", Qt::Key_Plus}, {"-", Qt::Key_Minus}, {"0", Qt::Key_0}};
    if (const auto key = keys.find(step); key != keys.end()) {
        QTest::keyClick(QApplication::focusWidget(), key->second, Qt::ControlModifier);
        return;
    }
    const bool plain = step.startsWith(QStringLiteral("plain "));
    const int delta = step.mid(step.indexOf(QLatin1Char('w')) + 1).toInt();
    turnWheel(h.controls().boxes[9], delta, plain ? Qt::NoModifier : Qt::ControlModifier);
}

int pixels(const QWidget* box)
{
    return box->font().pixelSize();
}

// Every named control of the window with its place.
std::map<QString, QRect> placesIn(const QWidget* window)
{
    std::map<QString, QRect> places;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->objectName().isEmpty() && !widget->objectName().startsWith("qt_"))
            places[widget->objectName()] = widget->geometry();
    }
    return places;
}

// Whether a one-line box shows Chinese text whole: no taller than the box
// holds inside its frame.
bool showsWholeLine(const QLineEdit* box)
{
    const int ink = QFontMetrics(box->font()).tightBoundingRect(QStringLiteral("红枣汤")).height();
    return ink <= box->contentsRect().height();
}

} // namespace

class TestTextSize final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void stepsWithinBounds_data();
    void stepsWithinBounds();
    void everyReadingBoxFollows();
    void keptAcrossStarts_data();
    void keptAcrossStarts();
};

void TestTextSize::initTestCase()
{
    // The size is kept in a throwaway settings folder.
    QStandardPaths::setTestModeEnabled(true);
    fixture::usePrivateSettings();
}

void TestTextSize::init()
{
    settings().remove(keptKey);
}

void TestTextSize::stepsWithinBounds_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("largerOffered");  // 放大字体 enabled
    QTest::addColumn<bool>("smallerOffered"); // 缩小字体 enabled

    QTest::newRow("Ctrl+= twice") << QStringList{"=", "="} << 125 << true << true;
    QTest::newRow("Ctrl++") << QStringList{"+"} << 110 << true << true;
    QTest::newRow("Ctrl+- three times") << QStringList{"-", "-", "-"} << 75 << true << true;
    QTest::newRow("larger than the largest") << QStringList(20, "=") << 300 << false << true;
    QTest::newRow("smaller than the smallest") << QStringList(20, "-") << 50 << true << false;
    QTest::newRow("Ctrl+0 after the largest")
        << QStringList(20, "=") + QStringList{"0"} << 100 << true << true;
    QTest::newRow("Ctrl+wheel, two notches up")
        << QStringList{"w120", "w120"} << 125 << true << true;
    QTest::newRow("Ctrl+wheel, a notch down") << QStringList{"w-120"} << 90 << true << true;
    // A touchpad sends a notch in parts; a turn back starts afresh.
    QTest::newRow("Ctrl+touchpad, a notch in four parts")
        << QStringList{"w30", "w30", "w30", "w30"} << 110 << true << true;
    QTest::newRow("Ctrl+touchpad, half a notch each way")
        << QStringList{"w60", "w-60", "w60"} << 100 << true << true;
    QTest::newRow("wheel without Ctrl scrolls")
        << QStringList{"plain w120", "plain w-240"} << 100 << true << true;
}

// The keys and the wheel step the size, never past either end; the boxes of
// the panel shown take it, and keep their places.
void TestTextSize::stepsWithinBounds()
{
    QFETCH(QStringList, steps);
    QFETCH(int, percent);
    QFETCH(bool, largerOffered);
    QFETCH(bool, smallerOffered);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeCatalogues());
    QVERIFY(h.start());
    QVERIFY(h.clickItem(1));
    const auto places = placesIn(&h.window());

    for (const QString& step : steps)
        act(h, step);

    QCOMPARE(h.window().zoom().percent(), percent);
    QCOMPARE(pixels(h.controls().boxes[9]), qRound(designedPixels * percent / 100.0));
    QCOMPARE(pixels(h.controls().boxes[12]), pixels(h.controls().boxes[9]));
    QCOMPARE(h.controls().menuActions.at("放大字体")->isEnabled(), largerOffered);
    QCOMPARE(h.controls().menuActions.at("缩小字体")->isEnabled(), smallerOffered);
    QCOMPARE(h.controls().menuActions.at("默认字体大小")->isEnabled(), percent != 100);
    QVERIFY(showsWholeLine(qobject_cast<QLineEdit*>(h.controls().boxes[7])));
    QCOMPARE(placesIn(&h.window()), places);
    // The entry is still there to read.
    QCOMPARE(h.box(9), QStringLiteral("红枣十枚"));
}

// The boxes of the search window, the incompatibility window, the meal plan,
// the print preview and both panels follow the size, whether the window was open when
// it changed or opened afterwards; no window's layout moves.
void TestTextSize::everyReadingBoxFollows()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(makeCatalogues());
    QVERIFY(h.start());
    QVERIFY(h.clickItem(1));
    h.chooseMenuItem("全文查询");
    h.chooseMenuItem("食物相克查询");
    h.chooseMenuItem("今日菜单…");
    auto* find = h.window().findChild<QWidget*>("FindWindow");
    auto* mealPlan = h.window().findChild<QWidget*>("MealPlanWindow");
    QVERIFY(mealPlan);
    auto* incompatibility = h.window().findChild<QWidget*>("IncompatibilityWindow");
    QVERIFY(find);
    QVERIFY(incompatibility);
    const auto incompatibilityPlaces = placesIn(incompatibility);

    // Larger with the windows open; the print preview opens afterwards.
    for (int i = 0; i < 3; ++i)
        act(h, "=");
    QCOMPARE(h.window().zoom().percent(), 150);
    h.clickNavigation(1);
    QVERIFY(h.clickItem(1));
    h.chooseMenuItem("打印当前条目");
    auto* preview = h.window().findChild<QWidget*>("PrintPreviewWindow");
    QVERIFY(preview);

    const QList<QWidget*> scrolling{h.controls().boxes[3],
                                    h.controls().boxes[6],
                                    h.controls().boxes[9],
                                    h.controls().boxes[12],
                                    find->findChild<QWidget*>("resultList"),
                                    find->findChild<QWidget*>("preview"),
                                    incompatibility->findChild<QWidget*>("编辑框4"),
                                    mealPlan->findChild<QWidget*>("entryList"),
                                    mealPlan->findChild<QWidget*>("totalsBox"),
                                    mealPlan->findChild<QWidget*>("warningsBox"),
                                    preview->findChild<QWidget*>("编辑框1")};
    for (QWidget* box : scrolling) {
        QVERIFY(box);
        QCOMPARE(pixels(box), 18);
    }
    const QList<QLineEdit*> oneLine{qobject_cast<QLineEdit*>(h.controls().boxes[1]),
                                    qobject_cast<QLineEdit*>(h.controls().boxes[8]),
                                    incompatibility->findChild<QLineEdit*>("编辑框1"),
                                    incompatibility->findChild<QLineEdit*>("编辑框2")};
    for (QLineEdit* box : oneLine) {
        QVERIFY(box);
        QVERIFY2(pixels(box) > designedPixels, qPrintable(box->objectName()));
        QVERIFY2(showsWholeLine(box), qPrintable(box->objectName()));
    }
    QCOMPARE(placesIn(incompatibility), incompatibilityPlaces);

    // Back to the size they were laid out with, each of them.
    act(h, "0");
    for (QWidget* box : scrolling)
        QCOMPARE(pixels(box), designedPixels);
    for (QLineEdit* box : oneLine)
        QCOMPARE(pixels(box), designedPixels);
}

void TestTextSize::keptAcrossStarts_data()
{
    QTest::addColumn<QStringList>("steps"); // in the first run
    QTest::addColumn<QVariant>("written");  // or what the settings file says
    QTest::addColumn<int>("percent");       // in the next run

    QTest::newRow("larger") << QStringList{"=", "=", "="} << QVariant() << 150;
    QTest::newRow("smallest") << QStringList(10, "-") << QVariant() << 50;
    QTest::newRow("larger, then back") << QStringList{"=", "0"} << QVariant() << 100;
    QTest::newRow("nothing kept") << QStringList() << QVariant() << 100;
    QTest::newRow("edited past the largest") << QStringList() << QVariant(1000) << 300;
    QTest::newRow("edited below the smallest") << QStringList() << QVariant(5) << 50;
    QTest::newRow("edited between steps") << QStringList() << QVariant(130) << 125;
    QTest::newRow("edited into words") << QStringList() << QVariant("大") << 100;
}

void TestTextSize::keptAcrossStarts()
{
    QFETCH(QStringList, steps);
    QFETCH(QVariant, written);
    QFETCH(int, percent);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    {
        MainWindowHarness first(folder.path());
        QVERIFY(makeCatalogues());
        QVERIFY(first.start());
        first.window().zoom().keepAcrossStarts();
        for (const QString& step : steps)
            act(first, step);
        QVERIFY(first.window().close());
    }
    if (written.isValid())
        settings().setValue(keptKey, written);

    MainWindowHarness next(folder.path());
    QVERIFY(next.start());
    next.window().zoom().keepAcrossStarts();
    QCOMPARE(next.window().zoom().percent(), percent);
    QCOMPARE(pixels(next.controls().boxes[10]), qRound(designedPixels * percent / 100.0));
    QCOMPARE(next.controls().menuActions.at("默认字体大小")->isEnabled(), percent != 100);
}

QTEST_MAIN(TestTextSize)
#include "TestTextSize.moc"
