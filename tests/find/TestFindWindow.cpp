#include "Dialogs.h"
#include "EditScript.h"
#include "MainWindowHarness.h"
#include "PrintPreviewWindow.h"
#include "PrivateSettings.h"
#include "StatusBar.h"
#include "Text.h"
#include "TreeView.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>

using namespace harness;

namespace {

// Category, name, then the four texts; the pairs as food, food, remark.
const Entries mainEntries = {
    {"脾胃调理", "山药小米粥", "鲜山药100克，小米80克。", "山药去皮切块，与小米同煮。",
     "早晚温热食用。", "传统认为能健脾养胃。"},
    {"润肺止咳", "冰糖蒸雪梨", "雪梨1个，冰糖15克。", "隔水蒸40分钟。", "温热时吃。", "润肺。"},
    {"减脂轻身", "菠菜豆腐汤", "菠菜200克，豆腐1块，盐少许。", "菠菜焯水后与豆腐同煮。", "佐餐。",
     "清淡少油。"},
    {"减脂轻身", "菠菜拌木耳", "菠菜200克、木耳50克。", "焯水后拌匀。", "佐餐。", "清淡。"},
    {"感冒调养", "葱白蜂蜜饮", "葱白3段，蜂蜜1匙。", "葱白煮水，稍凉后调入蜂蜜。", "趁温饮。",
     "民间用于风寒初起。"},
};
const Entries foodEntries = {
    {"蔬菜类", "山药", "每100克约含热量57千卡。", "性平味甘。", "便秘者少食。", "煮粥。"},
    {"水果类", "梨", "含水量在85%以上。", "性凉。", "脾胃虚寒者不宜生吃。", "冰糖蒸梨。"},
};
const Entries dishEntries = {
    {"粥类", "红枣粥", "红枣10枚，粳米100克。", "同煮成粥。", "早餐食用。", "补中益气。"},
};
const Entries personalEntries = {
    {"自制", "甲方子", "黑豆50克。", "煮熟。", "早晚各一次。", "自己的记录。"},
    {"自制", "乙方子", "绿豆50克。", "煮汤。", "夏日饮用。", "消暑。"},
};
const Entries pairEntries = {
    {"菠菜", "豆腐", "有说法认为草酸会影响钙的吸收，焯水即可。"},
    {"蜂蜜", "葱", "民间说法，缺乏依据。"},
};

QWidget* topLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    }
    return nullptr;
}

template <typename Widget> Widget* findControl(const QString& name)
{
    QWidget* window = topLevel(QStringLiteral("FindWindow"));
    return window ? window->findChild<Widget*>(name) : nullptr;
}

QLineEdit* queryBox()
{
    return findControl<QLineEdit>(QStringLiteral("queryBox"));
}
QTreeView* resultList()
{
    return findControl<QTreeView>(QStringLiteral("resultList"));
}
QString countText()
{
    const auto* label = findControl<QLabel>(QStringLiteral("countLabel"));
    return label ? label->text() : QStringLiteral("<no window>");
}
QString previewText()
{
    const auto* preview = findControl<QTextBrowser>(QStringLiteral("preview"));
    return preview ? preview->toPlainText() : QString();
}

// The rows of the result list: "catalogue|category|name|field|snippet", the
// hit in the snippet in [brackets].
QStringList rows()
{
    QStringList texts;
    const QTreeView* list = resultList();
    if (!list)
        return texts;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QStringList columns;
        for (int column = 0; column < model->columnCount(); ++column)
            columns << model->index(row, column).data().toString();
        const QPoint hit = model->index(row, 4).data(Qt::UserRole + 1).toPoint();
        QString& snippet = columns.last();
        if (hit.y() > 0)
            snippet.insert(hit.x() + hit.y(), QLatin1Char(']')).insert(hit.x(), QLatin1Char('['));
        texts << columns.join(QLatin1Char('|'));
    }
    return texts;
}

// The count line once the search for what the box holds has answered: a
// search runs on a thread of its own.
bool waitForCount(const QString& expected)
{
    return QTest::qWaitFor([&] { return countText() == expected; }, 5000);
}

// Types `query` into the search window's box and waits for its answer.
bool find(const QString& query, const QString& count)
{
    QLineEdit* box = queryBox();
    if (!box)
        return false;
    // Emptied first, so that the answer waited for is this query's.
    box->clear();
    if (!waitForCount(QString()))
        return false;
    box->setText(query); // Chinese as the input method commits it: all at once
    return waitForCount(count);
}

void pressInResults(int row, Qt::Key key)
{
    QTreeView* list = resultList();
    list->setCurrentIndex(list->model()->index(row, 0));
    QTest::keyClick(list, key);
}

// What the main window shows: the open catalogue, the tree item selected and
// whether its category is expanded, and the name and category in its panel.
QString mainShows(MainWindowHarness& h)
{
    const bool food = h.state.openCatalogue == "swsj";
    const QStringList panel = food ? h.foodPanel() : h.recipePanel();
    const QList<QModelIndex> items = h.items();
    const int row = h.selectedRow();
    QString item = QStringLiteral("none");
    if (row >= 0) {
        const QModelIndex index = items[row];
        const ui::TreeView* tree = h.controls().tree;
        const bool open = tree->isExpanded(tree->parent(row) == -1 ? row : tree->parent(row));
        item = index.data().toString() + (open ? QString() : QStringLiteral(" (folded)"));
    }
    return QString::fromStdString(h.state.openCatalogue) + ':' + item + ':' + panel.value(0) + '/' +
           panel.value(1);
}

// What the 食物相克 window shows: "food|other food|remark".
QString pairShown()
{
    QWidget* window = topLevel(QStringLiteral("IncompatibilityWindow"));
    if (!window)
        return QStringLiteral("<not open>");
    QStringList texts;
    for (const char* name : {"编辑框2", "编辑框3"})
        texts << window->findChild<QLineEdit*>(QString::fromUtf8(name))->text();
    texts << window->findChild<QPlainTextEdit*>(QStringLiteral("编辑框4"))->toPlainText();
    return texts.join(QLatin1Char('|'));
}

// Where a window stands, frame included, and the size of what it holds.
QRect placeOf(const QWidget* window)
{
    return {window->pos(), window->size()};
}

bool startAll(MainWindowHarness& h)
{
    return h.isValid() && h.makeCatalogue("data", mainEntries) &&
           h.makeCatalogue("swsj", foodEntries) && h.makeCatalogue("slys", dishEntries) &&
           h.makeCatalogue("wdsj", personalEntries) && h.makeCatalogue("xksj", pairEntries) &&
           h.start();
}

// Waits until the main window has the keyboard, as it has again once a window
// over it closes or it is brought forward.
bool mainWindowHasKeys(MainWindowHarness& h)
{
    return QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == h.window().windowHandle(); });
}

bool openFindWindow(MainWindowHarness& h)
{
    if (!mainWindowHasKeys(h))
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QWidget* window = topLevel(QStringLiteral("FindWindow"));
    return window && QTest::qWaitForWindowExposed(window);
}

} // namespace

class TestFindWindow final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void resultsAndOpening_data();
    void resultsAndOpening();
    void onlyTheShownCatalogue();
    void editedEntryIsFoundAsItIsNow();
    void entriesMovedUnderneath();
    void manyHits();
    void hintsInPreviewAndPrint_data();
    void hintsInPreviewAndPrint();
    void printWithNothingShown();
    void openedHitIsAStepOfTheHistory();
    void keepsItsPlaceSizeQueryAndSelection();
    void placedInsideTheScreen_data();
    void placedInsideTheScreen();
};

void TestFindWindow::initTestCase()
{
    // The remembered window size goes to a throwaway settings folder, and
    // what an earlier run left there goes.
    QStandardPaths::setTestModeEnabled(true);
    fixture::usePrivateSettings();
    QSettings(QStringLiteral("Vandrel"), QStringLiteral("Vandrel")).clear();
}

void TestFindWindow::cleanup()
{
    ui::Dialogs::clearShown();
}

void TestFindWindow::resultsAndOpening_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("expectedRows");
    QTest::addColumn<int>("open");           // the row Enter opens
    QTest::addColumn<QString>("mainWindow"); // what the main window then shows
    QTest::addColumn<QString>("pairWindow"); // or what the 食物相克 window shows

    const QString none = QStringLiteral("<not open>");
    QTest::newRow("name, simplified")
        << "山药小米粥"
        << "共找到1条。" << QStringList{"家庭食疗数据库|脾胃调理|山药小米粥|名称|[山药小米粥]"} << 0
        << "data:山药小米粥:山药小米粥/脾胃调理" << none;
    QTest::newRow("name, traditional")
        << "山藥"
        << "共找到2条。"
        << QStringList{"家庭食疗数据库|脾胃调理|山药小米粥|名称|[山药]小米粥",
                       "家庭食疗食物|蔬菜类|山药|名称|[山药]"}
        << 1 << "swsj:山药:山药/蔬菜类" << none;
    QTest::newRow("pinyin, whole syllables")
        << "shanyao"
        << "共找到2条。"
        << QStringList{"家庭食疗数据库|脾胃调理|山药小米粥|名称|[山药]小米粥",
                       "家庭食疗食物|蔬菜类|山药|名称|[山药]"}
        << 0 << "data:山药小米粥:山药小米粥/脾胃调理" << none;
    QTest::newRow("pinyin initials in a category")
        << "rfzk"
        << "共找到1条。" << QStringList{"家庭食疗数据库|润肺止咳|冰糖蒸雪梨|分类|[润肺止咳]"} << 0
        << "data:冰糖蒸雪梨:冰糖蒸雪梨/润肺止咳" << none;
    QTest::newRow("a memo text only, in the dishes")
        << "粳米"
        << "共找到1条。" << QStringList{"家庭食疗药膳|粥类|红枣粥|原料|红枣10枚，[粳米]100克。"}
        << 0 << "slys:红枣粥:红枣粥/粥类" << none;
    QTest::newRow("a personal entry")
        << "消暑"
        << "共找到1条。" << QStringList{"我的家庭食疗|自制|乙方子|功效|[消暑]。"} << 0
        << "wdsj:乙方子:乙方子/自制" << none;
    QTest::newRow("several words, one in a pair's remark")
        << "菠菜 豆腐"
        << "共找到2条。"
        << QStringList{"家庭食疗数据库|减脂轻身|菠菜豆腐汤|名称|[菠菜]豆腐汤",
                       "食物相克|菠菜|豆腐|食物|[菠菜]"}
        << 1 << QString() << "菠菜|豆腐|有说法认为草酸会影响钙的吸收，焯水即可。";
    QTest::newRow("a pair by its remark")
        << "缺乏依据"
        << "共找到1条。" << QStringList{"食物相克|蜂蜜|葱|相关内容|民间说法，[缺乏依据]。"} << 0
        << QString() << "蜂蜜|葱|民间说法，缺乏依据。";
    QTest::newRow("no hit") << "鱼翅"
                            << "没有找到。" << QStringList{} << -1 << QString() << none;
}

void TestFindWindow::resultsAndOpening()
{
    QFETCH(QString, query);
    QFETCH(QString, count);
    QFETCH(QStringList, expectedRows);
    QFETCH(int, open);
    QFETCH(QString, mainWindow);
    QFETCH(QString, pairWindow);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(openFindWindow(h));
    QVERIFY2(find(query, count), qPrintable(countText()));
    QCOMPARE(rows(), expectedRows);
    if (open < 0)
        return;
    const QString before = mainShows(h);
    pressInResults(open, Qt::Key_Return);
    QCOMPARE(pairShown(), pairWindow);
    QCOMPARE(mainShows(h), mainWindow.isEmpty() ? before : mainWindow);
    QWidget* window = topLevel(QStringLiteral("FindWindow"));
    QVERIFY(window); // stays open
    // With the keyboard, for the next hit. (The offscreen platform gives it
    // to every window shown, the 食物相克 window's included.)
    if (pairWindow == QStringLiteral("<not open>")) {
        QCoreApplication::processEvents(); // where a window's activation arrives
        QCOMPARE(QGuiApplication::focusWindow(), window->windowHandle());
    }
    QVERIFY(messages().isEmpty());
}

void TestFindWindow::onlyTheShownCatalogue()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    h.clickNavigation(2); // 家庭食疗食物
    QVERIFY(openFindWindow(h));
    findControl<QComboBox>(QStringLiteral("scopeBox"))->setCurrentIndex(1);
    QVERIFY2(find("山药", "共找到1条。"), qPrintable(countText()));
    QCOMPARE(rows(), QStringList{"家庭食疗食物|蔬菜类|山药|名称|[山药]"});

    // The main window goes elsewhere: the scope follows it.
    h.clickNavigation(1);
    QVERIFY2(find("山药", "共找到1条。"), qPrintable(countText()));
    QCOMPARE(rows(), QStringList{"家庭食疗数据库|脾胃调理|山药小米粥|名称|[山药]小米粥"});
}

void TestFindWindow::editedEntryIsFoundAsItIsNow()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(openFindWindow(h));
    QVERIFY2(find("黑豆", "共找到1条。"), qPrintable(countText()));
    pressInResults(0, Qt::Key_Return);
    QCOMPARE(mainShows(h), "wdsj:甲方子:甲方子/自制");

    // The user changes its ingredients in the main window and saves.
    QVERIFY(editscript::run(h, "click 编辑; type 9 红豆50克。; save"));
    QCOMPARE(h.storedEntries("wdsj")[0][2], "红豆50克。");

    QVERIFY2(find("黑豆", "没有找到。"), qPrintable(countText()));
    QVERIFY2(find("红豆", "共找到1条。"), qPrintable(countText()));
    QCOMPARE(rows(), QStringList{"我的家庭食疗|自制|甲方子|原料|[红豆]50克。"});
    QVERIFY(previewText().contains("原料：红豆50克。"));
    h.clickNavigation(1);
    pressInResults(0, Qt::Key_Return);
    QCOMPARE(mainShows(h), "wdsj:甲方子:甲方子/自制");
}

void TestFindWindow::entriesMovedUnderneath()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(openFindWindow(h));
    QVERIFY2(find("绿豆", "共找到1条。"), qPrintable(countText()));

    // 甲方子 goes before 乙方子 is opened: 乙方子 is now record 1.
    h.clickNavigation(4);
    QVERIFY(editscript::run(h, "select 1; yes; click 删除"));
    QCOMPARE(h.storedEntries("wdsj").size(), 1);

    // Opening the old hit never shows another entry; the list is made again.
    pressInResults(0, Qt::Key_Return);
    QVERIFY2(waitForCount("共找到1条。"), qPrintable(countText()));
    QCOMPARE(rows(), QStringList{"我的家庭食疗|自制|乙方子|原料|[绿豆]50克。"});
    pressInResults(0, Qt::Key_Return);
    QCOMPARE(mainShows(h), "wdsj:乙方子:乙方子/自制");
}

void TestFindWindow::manyHits()
{
    MainWindowHarness h;
    Entries many;
    for (int i = 1; i <= 1005; ++i)
        many << Entry{"多", QStringLiteral("汤%1").arg(i), "清水适量。"};
    QVERIFY(h.isValid() && h.makeCatalogue("data", many));
    for (const char* alias : {"swsj", "slys", "wdsj", "xksj"})
        QVERIFY(h.makeCatalogue(alias, {}));
    QVERIFY(h.start());
    QVERIFY(openFindWindow(h));
    QVERIFY2(find("清水", "共找到1005条，只列出前1000条。"), qPrintable(countText()));
    const QStringList shown = rows();
    QCOMPARE(shown.size(), 1000);
    QCOMPARE(shown.first(), "家庭食疗数据库|多|汤1|原料|[清水]适量。");
    QCOMPARE(shown.last(), "家庭食疗数据库|多|汤1000|原料|[清水]适量。");
}

void TestFindWindow::hintsInPreviewAndPrint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("hints");

    // The hint names a pair when the ingredients name both of its foods, each
    // as a whole ingredient: 葱白 is not 葱.
    const QString spinach = QStringLiteral("民间有“菠菜与豆腐不宜同食”的说法，仅供参考。");
    QTest::newRow("both foods") << "菠菜豆腐汤" << QStringList{spinach};
    QTest::newRow("one food only") << "菠菜拌木耳" << QStringList{};
    QTest::newRow("a food inside a longer name") << "葱白蜂蜜饮" << QStringList{};
}

void TestFindWindow::hintsInPreviewAndPrint()
{
    QFETCH(QString, name);
    QFETCH(QStringList, hints);

    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(openFindWindow(h));
    QVERIFY2(find(name, "共找到1条。"), qPrintable(countText()));
    const auto hintLines = [](const QString& text) {
        QStringList lines;
        for (const QString& line : text.split('\n')) {
            if (line.contains("不宜同食"))
                lines << line.trimmed();
        }
        return lines;
    };
    QCOMPARE(hintLines(previewText()), hints);

    pressInResults(0, Qt::Key_Return);
    // The user goes to the main window, where Ctrl+P prints what it shows.
    h.window().activateWindow();
    QVERIFY(mainWindowHasKeys(h));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    auto* print = qobject_cast<PrintPreviewWindow*>(topLevel(QStringLiteral("PrintPreviewWindow")));
    QVERIFY(print);
    const QString printed = text::toQString(print->text());
    QVERIFY2(printed.contains(name), qPrintable(printed));
    QCOMPARE(hintLines(printed), hints);
    QVERIFY(messages().isEmpty());
}

void TestFindWindow::printWithNothingShown()
{
    MainWindowHarness h;
    QVERIFY(startAll(h) && mainWindowHasKeys(h));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(!topLevel(QStringLiteral("PrintPreviewWindow")));
    QCOMPARE(messages(),
             QStringList{message(ui::Dialogs::Error, "错误！", "请先在目录中选择一个条目！")});
}

// 后退 goes from an entry opened from the results to the one shown before,
// in another catalogue, and 前进 to it again.
void TestFindWindow::openedHitIsAStepOfTheHistory()
{
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(h.clickItem(1));
    QVERIFY(openFindWindow(h));
    QVERIFY(find("粳米", "共找到1条。"));
    pressInResults(0, Qt::Key_Return);
    QCOMPARE(mainShows(h), "slys:红枣粥:红枣粥/粥类");
    h.chooseMenuItem("后退");
    QCOMPARE(mainShows(h), "data:山药小米粥:山药小米粥/脾胃调理");
    h.chooseMenuItem("后退"); // the first entry shown: nothing further back
    QCOMPARE(mainShows(h), "data:山药小米粥:山药小米粥/脾胃调理");
    h.chooseMenuItem("前进");
    QCOMPARE(mainShows(h), "slys:红枣粥:红枣粥/粥类");
}

void TestFindWindow::keepsItsPlaceSizeQueryAndSelection()
{
    {
        MainWindowHarness h;
        QVERIFY(startAll(h));
        QVERIFY(openFindWindow(h));
        QWidget* window = topLevel(QStringLiteral("FindWindow"));
        window->move(40, 30);
        window->resize(640, 420);
        QVERIFY2(find("山药", "共找到2条。"), qPrintable(countText()));
        QTest::keyClick(queryBox(), Qt::Key_Down);
        QCOMPARE(resultList()->currentIndex().row(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!topLevel(QStringLiteral("FindWindow")));
        h.window().activateWindow(); // the window manager's part: back to the main window

        // Opened again: as it was left, the query selected to type over, the
        // same hit selected once the search has run again.
        QVERIFY(openFindWindow(h));
        QCOMPARE(placeOf(topLevel(QStringLiteral("FindWindow"))), QRect(40, 30, 640, 420));
        QCOMPARE(queryBox()->selectedText(), "山药");
        QVERIFY2(waitForCount("共找到2条。"), qPrintable(countText()));
        QCOMPARE(resultList()->currentIndex().row(), 1);
        QVERIFY(previewText().contains("名称：山药\n"));

        // A new query starts again at its first hit.
        QVERIFY2(find("shanyao", "共找到2条。"), qPrintable(countText()));
        QCOMPARE(resultList()->currentIndex().row(), 0);
    }
    // The next start of the program opens it at that place and size.
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(openFindWindow(h));
    QCOMPARE(placeOf(topLevel(QStringLiteral("FindWindow"))), QRect(40, 30, 640, 420));
}

void TestFindWindow::placedInsideTheScreen_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("placeKept");
    QTest::addColumn<bool>("sizeKept"); // else it fills the screen's free area

    // The offscreen screen is 800 by 600.
    QTest::newRow("where it was left") << QPoint(30, 40) << QSize(500, 300) << true << true;
    QTest::newRow("partly below the bottom")
        << QPoint(100, 450) << QSize(500, 300) << false << true;
    QTest::newRow("partly right of the screen")
        << QPoint(600, 20) << QSize(500, 300) << false << true;
    QTest::newRow("on a screen no longer there")
        << QPoint(5000, -3000) << QSize(500, 300) << false << true;
    QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(4000, 3000) << false << false;
}

void TestFindWindow::placedInsideTheScreen()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(bool, placeKept);
    QFETCH(bool, sizeKept);

    QSettings kept(QStringLiteral("Vandrel"), QStringLiteral("Vandrel"));
    kept.setValue(QStringLiteral("FindWindow/position"), position);
    kept.setValue(QStringLiteral("FindWindow/size"), size);
    kept.sync();
    MainWindowHarness h;
    QVERIFY(startAll(h));
    QVERIFY(openFindWindow(h));
    const QWidget* window = topLevel(QStringLiteral("FindWindow"));
    const QRect area = window->screen()->availableGeometry();
    QVERIFY2(area.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                    .arg(window->x())
                                                                    .arg(window->y())
                                                                    .arg(window->width())
                                                                    .arg(window->height())));
    if (placeKept)
        QCOMPARE(window->pos(), position);
    QCOMPARE(sizeKept ? window->size() : window->frameGeometry().size(),
             sizeKept ? size : area.size());
}

QTEST_MAIN(TestFindWindow)
#include "TestFindWindow.moc"
