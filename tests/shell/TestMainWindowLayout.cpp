/*
 * Checks the main window as it stands after construction against tables of expected values, and
 * its behaviour when shown, activated and closed. One list of controls drives the checks on
 * geometry, captions and completeness, and further tables describe the tool bars and menus. A
 * control's object name ties everything together: it finds the widget, serves as the tag of its
 * data row and names its parent. Most tests read one shared window, built once after the
 * application font is set. Tests that hide controls, switch activation or close the window build
 * their own.
 */
#include "MainWindow.h"
#include "PictureButton.h"
#include "ToolBar.h"
#include "TreeView.h"
#include "VisualStyle.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <memory>
#include <utility>
#include <vector>

namespace {

// One expected widget. The strings are UTF-8 literals. The name must be unique, because widgets
// are looked up by it and noOtherControls() counts a repeated name as a difference.
struct Control
{
    const char* name;
    const char* className;
    const char* parent;
    // Relative to the parent, as QWidget::geometry() is. For 按钮7 the steps up to the client are 72
    // + 424 + 0 + 200 = 696 across and 13 + 16 + 0 + 96 = 125 down.
    QRect geometry;
    // Whether the control would show once the window does; the window itself may still be hidden.
    bool visible;
    // Empty for classes that captionOf() has no text for, such as the edit boxes.
    const char* caption;
};

// Every control of the window as it stands right after construction.
const std::vector<Control>& layout()
{
    // Built on the first call and shared by every later one. The order of rows is not checked:
    // noOtherControls() sorts, and stacking is tested on the real widgets. Some rows reach beyond
    // their parent: 外形框1 is 1600 wide in a client 794 wide, so the client clips it.
    static const std::vector<Control> controls{
        {"外形框1", "QFrame", "client", {0, 41, 1600, 2}, true, ""},
        {"工具条2", "ui::ToolBar", "client", {200, 41, 794, 47}, true, ""},
        {"分组框2", "QGroupBox", "client", {200, 96, 576, 416}, true, "家庭食品食疗："},
        {"工具条1", "ui::ToolBar", "client", {0, -4, 751, 28}, true, ""},
        {"分组框1", "QGroupBox", "client", {200, 48, 576, 40}, true, "食疗查询："},
        {"画板1", "QWidget", "client", {15, 48, 168, 464}, true, ""},

        {"树型框1", "ui::TreeView", "画板1", {0, 15, 168, 404}, true, ""},
        {"图形按钮4", "ui::PictureButton", "画板1", {0, 449, 168, 15}, true, ""},
        {"图形按钮3", "ui::PictureButton", "画板1", {0, 434, 168, 15}, true, ""},
        {"图形按钮2", "ui::PictureButton", "画板1", {0, 419, 168, 15}, true, ""},
        {"图形按钮1", "ui::PictureButton", "画板1", {0, 0, 168, 15}, true, ""},

        {"标签3", "QLabel", "分组框1", {16, 16, 112, 16}, true, "您查询的数据库是："},
        {"编辑框13", "QLineEdit", "分组框1", {128, 14, 128, 20}, true, ""},
        {"标签4", "QLabel", "分组框1", {264, 16, 96, 16}, true, "请输入查询名称："},
        {"查询名称", "QLineEdit", "分组框1", {368, 14, 104, 20}, true, ""},
        {"按钮1", "QPushButton", "分组框1", {496, 14, 50, 20}, true, "查询"},

        {"分组框3", "QGroupBox", "分组框2", {0, 0, 576, 416}, true, "家庭食疗数据库："},
        {"按钮3", "QPushButton", "分组框2", {504, 24, 56, 24}, true, "取消"},
        {"按钮2", "QPushButton", "分组框2", {440, 24, 56, 24}, true, "保存"},
        {"编辑框6", "QPlainTextEdit", "分组框2", {88, 272, 472, 128}, true, ""},
        {"标签8", "QLabel", "分组框2", {16, 272, 64, 16}, true, "食疗小方："},
        {"编辑框5", "QPlainTextEdit", "分组框2", {88, 184, 472, 80}, true, ""},
        {"标签7", "QLabel", "分组框2", {16, 184, 64, 16}, true, "食疗须知："},
        {"编辑框4", "QPlainTextEdit", "分组框2", {88, 120, 472, 56}, true, ""},
        {"标签6", "QLabel", "分组框2", {16, 120, 64, 16}, true, "营养分析："},
        {"编辑框3", "QPlainTextEdit", "分组框2", {88, 56, 472, 56}, true, ""},
        {"标签5", "QLabel", "分组框2", {16, 56, 64, 16}, true, "营养成分："},
        {"编辑框2", "QLineEdit", "分组框2", {304, 24, 128, 25}, true, ""},
        {"标签2", "QLabel", "分组框2", {232, 24, 64, 16}, true, "食品分类："},
        {"编辑框1", "QLineEdit", "分组框2", {88, 24, 128, 25}, true, ""},
        {"标签1", "QLabel", "分组框2", {16, 24, 64, 16}, true, "食品名称："},

        {"分组框4", "QGroupBox", "分组框3", {424, 16, 136, 35}, true, "查询"},
        {"超级链接框2", "QLabel", "分组框3", {16, 192, 24, 16}, false, "https://vandrel.example/"},
        {"超级链接框1",
         "QLabel",
         "分组框3",
         {16, 160, 24, 16},
         false,
         "mailto:feedback@vandrel.example"},
        {"编辑框12", "QPlainTextEdit", "分组框3", {56, 328, 504, 72}, true, ""},
        {"标签14", "QLabel", "分组框3", {16, 328, 48, 16}, true, "功效："},
        {"编辑框11", "QPlainTextEdit", "分组框3", {56, 240, 504, 80}, true, ""},
        {"标签13", "QLabel", "分组框3", {16, 240, 48, 16}, true, "服法："},
        {"编辑框10", "QPlainTextEdit", "分组框3", {56, 128, 504, 104}, true, ""},
        {"标签12", "QLabel", "分组框3", {16, 128, 40, 16}, true, "制作："},
        {"编辑框9", "QPlainTextEdit", "分组框3", {56, 56, 504, 64}, true, ""},
        {"标签11", "QLabel", "分组框3", {16, 56, 40, 16}, true, "原料："},
        {"按钮5", "QPushButton", "分组框3", {504, 24, 56, 24}, false, "取消"},
        {"按钮4", "QPushButton", "分组框3", {424, 24, 56, 24}, false, "保存"},
        {"编辑框8", "QLineEdit", "分组框3", {256, 24, 160, 24}, true, ""},
        {"标签10", "QLabel", "分组框3", {200, 24, 40, 16}, true, "分类："},
        {"编辑框7", "QLineEdit", "分组框3", {56, 24, 128, 24}, true, ""},
        {"标签9", "QLabel", "分组框3", {16, 24, 40, 16}, true, "名称："},

        {"按钮7", "QPushButton", "分组框4", {72, 13, 56, 20}, true, "下一条"},
        {"按钮6", "QPushButton", "分组框4", {9, 13, 56, 20}, true, "上一条"},
    };
    return controls;
}

// Each of the three captioned classes keeps its text under a different accessor, so the class is
// tried in turn. The content of an edit box does not count as a caption.
QString captionOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    // A null QString compares equal to the empty caption in the table.
    return {};
}

// Keeps one entry per action, in order. A separator has no text and becomes an empty string, so
// its position is compared too.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* action : actions)
        result << action->text();
    return result;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to supply the rows for its namesake. Because m_window is shared, a test that changes it must put
// it back.
class TestMainWindowLayout final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void controls_data();
    void controls();
    void noOtherControls();
    void controlsStructPointsAtNamedControls();
    void controlDetails();
    void navigationButtonWords_data();
    void navigationButtonWords();

    void clientArea();

    void toolBarSlots_data();
    void toolBarSlots();
    void toolBarSlotCounts();

    void menus_data();
    void menus();
    void menuItemsAreReachable();

    void coversHideWhatLiesBeneath_data();
    void coversHideWhatLiesBeneath();

    void captionsFit_data();
    void captionsFit();

    void titleSetWhenShownAndActivated();
    void closeReleasesVisualStyleOnce();

private:
    QWidget* control(const QString& name) const;

    std::unique_ptr<MainWindow> m_window;
};

// Runs once before the tests. If a check in here fails, Qt Test runs none of them.
void TestMainWindowLayout::initTestCase()
{
    // The size is in pixels, not points, so text widths do not vary with the screen's resolution.
    // The font is set before the window is built, so the controls are created with it.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The caption checks below are only meaningful with the font the program uses.
    QVERIFY2(QFontInfo(font).family().startsWith(QStringLiteral("Noto Sans CJK")),
             qPrintable(QFontInfo(font).family()));

    m_window = std::make_unique<MainWindow>();
    // A picture is written only when this variable names a folder. grab() draws the window without
    // showing it. The folder must already exist, since saving does not create it and a failed save
    // ends the whole run.
    const QString shotDir = qEnvironmentVariable("VANDREL_SHOT_DIR");
    if (!shotDir.isEmpty())
        QVERIFY(m_window->grab().save(shotDir + QStringLiteral("/layout.png")));
}

void TestMainWindowLayout::cleanupTestCase()
{
    // Widgets must be destroyed while the QApplication still exists.
    m_window.reset();
}

// Searches all levels below the window and gives null when the name is unknown, so callers check
// the result or pass it through qobject_cast, which turns null into null.
QWidget* TestMainWindowLayout::control(const QString& name) const
{
    return m_window->findChild<QWidget*>(name);
}

void TestMainWindowLayout::controls_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("caption");

    // The name goes in as the row's tag, not as a column; controls() and captionsFit() read it
    // back with currentDataTag().
    for (const Control& c : layout())
        QTest::newRow(c.name) << QString::fromUtf8(c.className) << QString::fromUtf8(c.parent)
                              << c.geometry << c.visible << QString::fromUtf8(c.caption);
}

void TestMainWindowLayout::controls()
{
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(bool, visible);
    QFETCH(QString, caption);

    const QWidget* widget = control(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(widget);
    // This is the name of the widget's most derived class with Q_OBJECT, namespace included, so a
    // subclass standing in for the expected class fails.
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QVERIFY(widget->parentWidget());
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    // isVisible() would be false for every control here, because the window has not been shown.
    // isVisibleTo() asks only about the control and its ancestors below the window, which tells
    // the hidden 按钮4 and 按钮5 from the rest.
    QCOMPARE(widget->isVisibleTo(m_window.get()), visible);
    QCOMPARE(captionOf(widget), caption);
    QVERIFY(widget->isEnabled());
}

// The counterpart of controls(), which finds only what is missing or different. Comparing whole
// lists also reveals an extra or doubled control.
void TestMainWindowLayout::noOtherControls()
{
    QStringList expected;
    for (const Control& c : layout())
        expected << QString::fromUtf8(c.name);

    // Every direct child of a container of the layout is a control of the layout.
    const QStringList containers{"client", "画板1", "分组框1", "分组框2", "分组框3", "分组框4"};
    QStringList found;
    for (const QString& container : containers) {
        const QWidget* parent = control(container);
        QVERIFY2(parent, qPrintable(container));
        // Only direct children count, since edit boxes and other composite widgets have inner
        // parts such as viewports and scroll bars that the table does not list. A child without a
        // name adds an empty string and makes the comparison fail.
        for (const QWidget* child :
             parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            found << child->objectName();
    }
    // Children come in stacking order, which differs from the order of the table, so both lists
    // are sorted.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
}

void TestMainWindowLayout::controlsStructPointsAtNamedControls()
{
    const MainWindow::Controls& c = m_window->controls();
    // QObject is the common base of these pointers, and all that is needed to compare object
    // names.
    std::vector<std::pair<const QObject*, QString>> expected{
        {c.tree, "树型框1"},
        {c.mainToolBar, "工具条1"},
        {c.editToolBar, "工具条2"},
        {c.searchGroup, "分组框1"},
        {c.foodPanel, "分组框2"},
        {c.recipePanel, "分组框3"},
        {c.steppingGroup, "分组框4"},
        {c.navigationBar, "画板1"},
        {c.databaseBox, "编辑框13"},
        {c.queryBox, "查询名称"},
        {c.searchButton, "按钮1"},
        {c.foodSave, "按钮2"},
        {c.foodCancel, "按钮3"},
        {c.recipeSave, "按钮4"},
        {c.recipeCancel, "按钮5"},
        {c.previousButton, "按钮6"},
        {c.nextButton, "按钮7"},
        {c.mailLink, "超级链接框1"},
        {c.homePageLink, "超级链接框2"},
        {c.printMenu, "打印"},
    };
    // The index in the array equals the number in the object name, so counting starts at 1 and
    // element 0 stays null, as checked at the end. 编辑框13 is not in boxes; it is databaseBox.
    for (int k = 1; k <= 4; ++k)
        expected.emplace_back(c.navButtons[k], QStringLiteral("图形按钮%1").arg(k));
    for (int n = 1; n <= 12; ++n)
        expected.emplace_back(c.boxes[n], QStringLiteral("编辑框%1").arg(n));

    for (const auto& [object, name] : expected) {
        // Must come before the comparison, which dereferences the pointer.
        QVERIFY2(object, qPrintable(name));
        QCOMPARE(object->objectName(), name);
    }
    QVERIFY(!c.navButtons[0]);
    QVERIFY(!c.boxes[0]);
}

// Checks properties that the table of controls has no column for.
void TestMainWindowLayout::controlDetails()
{
    const MainWindow::Controls& c = m_window->controls();

    const auto* line = qobject_cast<QFrame*>(control("外形框1"));
    QVERIFY(line);
    QCOMPARE(line->frameShape(), QFrame::HLine);

    QCOMPARE(c.databaseBox->palette().color(QPalette::Text), QColor(Qt::blue));

    // These are the multi-line boxes; 1, 2, 7 and 8 are single-line QLineEdits in the table, for
    // which the cast would give null.
    for (int n : {3, 4, 5, 6, 9, 10, 11, 12}) {
        const auto* memo = qobject_cast<QPlainTextEdit*>(c.boxes[n]);
        QVERIFY2(memo, qPrintable(QString::number(n)));
        QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }

    QVERIFY(!m_window->windowIcon().isNull());
}

void TestMainWindowLayout::navigationButtonWords_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("words");

    QTest::newRow("图形按钮1") << 1 << QStringLiteral("家庭食疗数据库");
    QTest::newRow("图形按钮2") << 2 << QStringLiteral("家庭食疗食物");
    QTest::newRow("图形按钮3") << 3 << QStringLiteral("家庭食疗药膳");
    QTest::newRow("图形按钮4") << 4 << QStringLiteral("我的家庭食疗");
}

// Compares each button's pictures pixel by pixel with what wordsPicture() draws for the same
// words, size and look. This proves that the button has the right words, not what the drawing
// itself looks like: a change that affects both sides equally goes unnoticed.
void TestMainWindowLayout::navigationButtonWords()
{
    QFETCH(int, k);
    QFETCH(QString, words);

    const ui::PictureButton* button = m_window->controls().navButtons[k];
    using Look = ui::PictureButton::Look;
    for (Look look : {Look::Normal, Look::Hot, Look::Pressed, Look::Disabled}) {
        const QImage shown = button->picture(look).toImage();
        // The size of the four button rows in the table, so a picture fills its button exactly.
        QCOMPARE(shown.size(), QSize(168, 15));
        QCOMPARE(shown, ui::PictureButton::wordsPicture(words, {168, 15}, look).toImage());
    }
}

// Checks the sizes before showing, then the real placement on screen. The bottom edges further
// down use bottom() + 1 because QRect::bottom() is the last row inside: 48 + 464 for 画板1 and 96 +
// 416 for 分组框2 both give 512.
void TestMainWindowLayout::clientArea()
{
    const QWidget* client = control("client");
    QVERIFY(client);
    // The client area scrolls inside the window when the window is smaller.
    QCOMPARE(m_window->centralWidget(), m_window->scrollArea());
    QCOMPARE(m_window->scrollArea()->widget(), client);
    QCOMPARE(client->size(), QSize(MainWindow::clientWidth, MainWindow::clientHeight));
    // The minimum keeps the scroll area from squeezing the client, so a smaller window gets scroll
    // bars instead.
    QCOMPARE(client->minimumSize(), client->size());
    // Controls stand where they are put: no layout manager may move them.
    QVERIFY(!client->layout());

    // It opens at its designed size, and may be made larger.
    const int menuHeight = m_window->menuBar()->sizeHint().height();
    // The window is not laid out yet, so the menu bar's size hint stands for its height. With a
    // hint of 24 the window would be 794 by 544. After showing, the real height is used.
    QCOMPARE(m_window->size(), QSize(794, menuHeight + 520));
    QCOMPARE(m_window->pos(), QPoint(0, 0));
    QVERIFY(m_window->minimumSize().width() < 794 && m_window->minimumSize().height() < 520);
    QVERIFY(m_window->maximumSize().width() > 1600 && m_window->maximumSize().height() > 1200);

    // Positions inside the window and the scroll bars' visibility are settled only once it is
    // shown, hence the wait for exposure.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The client area begins right below the menu bar, whole, with nothing to scroll.
    QCOMPARE(QRect(client->mapTo(m_window.get(), QPoint(0, 0)), client->size()),
             QRect(0, m_window->menuBar()->height(), 794, 520));
    QVERIFY(!m_window->scrollArea()->horizontalScrollBar()->isVisible());
    QVERIFY(!m_window->scrollArea()->verticalScrollBar()->isVisible());
    // The navigation bar and the panels end inside it.
    for (const char* name : {"画板1", "分组框2"})
        QCOMPARE(control(name)->geometry().bottom() + 1, 512);
    // Showing the window must not move the bar: its top 4 pixels stay above the client's edge,
    // leaving 24 of its 28 in view.
    QCOMPARE(control("工具条1")->geometry(), QRect(0, -4, 751, 28));
    // Hands the shared window back hidden, as it was. A failing check above returns from the
    // function before reaching this.
    m_window->hide();
}

void TestMainWindowLayout::toolBarSlots_data()
{
    QTest::addColumn<QString>("toolBar");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");

    struct Slot
    {
        bool separator;
        const char* caption;
        const char* tooltip;
    };
    // Separators take up an index too: 信息 is slot 1 and 备份, 恢复 and 清空 are slots 4, 5 and 6, the
    // numbers TestReadOnlyStart clicks. The last slot has neither caption nor tooltip but is still
    // a button, not a separator.
    const std::vector<Slot> mainSlots{
        {true, "", ""},
        {false, "信息", "系统信息"},
        {false, "刷新", "目录刷新"},
        {true, "", ""},
        {false, "备份", "数据备份"},
        {false, "恢复", "数据恢复"},
        {false, "清空", "我的数据库清空"},
        {true, "", ""},
        {false, "咨询", ""},
        {false, "升级", "在线升级"},
        {false, "帮助", "问题帮助"},
        {false, "", ""},
    };
    const std::vector<Slot> editSlots{
        {false, "添加", "尾部添加"},     {false, "编辑", "数据编辑"},
        {false, "前插", "前面数据输入"}, {false, "后插", "尾部数据输入"},
        {false, "上移", "数据上移"},     {false, "下移", "数据下移"},
        {false, "上调", "数据上调"},     {false, "下调", "数据下调"},
        {false, "删除", "数据删除"},     {false, "查询", "食疗查询"},
    };
    for (const auto& [toolBar, slotList] :
         {std::pair{"工具条1", &mainSlots}, std::pair{"工具条2", &editSlots}}) {
        for (int i = 0; i < int(slotList->size()); ++i) {
            const Slot& slot = (*slotList)[i];
            // The index makes each tag unique, for example "工具条1 4" for 备份.
            QTest::addRow("%s %d", toolBar, i)
                << QString::fromUtf8(toolBar) << i << slot.separator
                << QString::fromUtf8(slot.caption) << QString::fromUtf8(slot.tooltip);
        }
    }
}

void TestMainWindowLayout::toolBarSlots()
{
    QFETCH(QString, toolBar);
    QFETCH(int, index);
    QFETCH(bool, separator);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);

    const auto* bar = qobject_cast<ui::ToolBar*>(control(toolBar));
    QVERIFY(bar);
    QCOMPARE(bar->isSeparator(index), separator);
    QCOMPARE(bar->caption(index), caption);
    QCOMPARE(bar->tooltip(index), tooltip);
    // These two are asked of separators as well, which must also report neither disabled nor
    // checked.
    QVERIFY(!bar->isButtonDisabled(index));
    QVERIFY(!bar->isButtonChecked(index));
}

// The rows of toolBarSlots() ask only about the indexes they list, so a slot added at the end
// would escape them. The counts equal the lengths of the two lists there.
void TestMainWindowLayout::toolBarSlotCounts()
{
    QCOMPARE(m_window->controls().mainToolBar->slotCount(), 12);
    QCOMPARE(m_window->controls().editToolBar->slotCount(), 10);
}

// The tag is the menu's title and the position its index in the menu bar. Items and shortcuts run
// in parallel, and a separator takes an empty entry in both: 条目 has 13 entries, of which those at
// 3, 6 and 10 are separators.
void TestMainWindowLayout::menus_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("shortcuts");

    QTest::newRow("文件") << 0 << QStringList{"刷新",     "系统信息", "数据备份",
                                              "数据恢复", "数据清空", "退出"}
                          << true << QStringList{"", "", "", "", "", ""};
    QTest::newRow("在线咨询") << 1 << QStringList{"疑难疾病咨询", "食疗小方疑问咨询"} << true
                              << QStringList{"", ""};
    QTest::newRow("升级") << 2 << QStringList{"软件在线升级"} << true << QStringList{""};
    QTest::newRow("食物相克") << 3 << QStringList{"食物相克查询"} << true << QStringList{""};
    QTest::newRow("打印") << 4 << QStringList{"打印成文本", "打印输出"} << false
                          << QStringList{"", ""};
    QTest::newRow("查询") << 5 << QStringList{"全文查询", "打印当前条目"} << true
                          << QStringList{"Ctrl+F", "Ctrl+P"};
    QTest::newRow("条目") << 6
                          << QStringList{"收入我的家庭食疗", "加入今日菜单", "今日菜单…", "",
                                         "后退", "前进", "", "放大字体", "缩小字体",
                                         "默认字体大小", "", "导入到我的家庭食疗…",
                                         "导出我的家庭食疗…"}
                          << true
                          << QStringList{"Ctrl+D", "Ctrl+M", "Ctrl+Shift+M", "", "Alt+Left",
                                         "Alt+Right", "", "Ctrl+=", "Ctrl+-", "Ctrl+0", "", "",
                                         ""};
    QTest::newRow("帮助") << 7
                          << QStringList{"Vandrel帮助", "许可协议", "给我来信", "访问作者主页",
                                         "关于"}
                          << true << QStringList{"", "", "", "", ""};
}

void TestMainWindowLayout::menus()
{
    QFETCH(int, position);
    QFETCH(QStringList, items);
    QFETCH(bool, visible);
    QFETCH(QStringList, shortcuts);

    const QList<QAction*> top = m_window->menuBar()->actions();
    // actions() includes hidden ones, so the invisible 打印 counts here and holds position 4.
    QCOMPARE(top.size(), 8);
    const QAction* menuAction = top.at(position);
    QCOMPARE(menuAction->text(), QString::fromUtf8(QTest::currentDataTag()));
    QCOMPARE(menuAction->isVisible(), visible);
    QVERIFY(menuAction->menu());

    const QList<QAction*> actions = menuAction->menu()->actions();
    QCOMPARE(texts(actions), items);
    // Portable text spells a shortcut the same way on each platform and in each language, so it
    // can be compared with fixed strings.
    QStringList keys;
    for (const QAction* action : actions)
        keys << action->shortcut().toString(QKeySequence::PortableText);
    QCOMPARE(keys, shortcuts);
    for (const QAction* action : actions) {
        // Separators have no name of their own and no entry in menuActions.
        if (action->isSeparator())
            continue;
        QCOMPARE(action->objectName(), action->text());
        QCOMPARE(action->isVisible(), visible);
        // Qt disables what it hides; a shown item is disabled only when it
        // has nothing to act on yet: 后退 and 前进 before any entry is shown.
        const bool walksHistory = action->text() == "后退" || action->text() == "前进";
        QCOMPARE(action->isEnabled(), visible && !walksHistory);
        QVERIFY(!action->isCheckable());
        QCOMPARE(m_window->controls().menuActions.at(action->text()), action);
    }
}

// menuActions is keyed by an item's text, so two items with the same text in different menus would
// share one entry. Equal sizes rule that out. The total is 6 + 2 + 1 + 1 + 2 + 2 + 10 + 5 = 29,
// separators left out.
void TestMainWindowLayout::menuItemsAreReachable()
{
    int items = 0;
    for (const QAction* menuAction : m_window->menuBar()->actions()) {
        for (const QAction* action : menuAction->menu()->actions())
            items += action->isSeparator() ? 0 : 1;
    }
    QCOMPARE(int(m_window->controls().menuActions.size()), items);
    QCOMPARE(items, 29);
}

void TestMainWindowLayout::coversHideWhatLiesBeneath_data()
{
    QTest::addColumn<QString>("cover");
    QTest::addColumn<QStringList>("beneath");

    // The tool bar spans y 41 to 88 and the group 48 to 88, so the cover reaches exactly to the
    // group's lower edge. The second row lists all children of 分组框2 other than 分组框3 itself.
    QTest::newRow("edit toolbar over search group")
        << QStringLiteral("工具条2") << QStringList{"分组框1"};
    QTest::newRow("recipe panel over food panel")
        << QStringLiteral("分组框3")
        << QStringList{"按钮3", "按钮2",   "编辑框6", "标签8",   "编辑框5", "标签7",   "编辑框4",
                       "标签6", "编辑框3", "标签5",   "编辑框2", "标签2",   "编辑框1", "标签1"};
}

// Shows in three ways that a cover hides its siblings: by stacking order and geometry, by what a
// click would hit, and by comparing pictures of the parent.
void TestMainWindowLayout::coversHideWhatLiesBeneath()
{
    QFETCH(QString, cover);
    QFETCH(QStringList, beneath);

    // A window of its own: this test hides and shows controls.
    MainWindow window;
    QWidget* top = window.findChild<QWidget*>(cover);
    QVERIFY(top);
    QWidget* parent = top->parentWidget();
    const QObjectList siblings = parent->children();

    std::vector<QWidget*> covered;
    for (const QString& name : beneath) {
        QWidget* widget = window.findChild<QWidget*>(name);
        QVERIFY2(widget && widget->parentWidget() == parent, qPrintable(name));
        // Among siblings, a later child is drawn above an earlier one. The covered controls must
        // share the cover's parent, checked just before, or neither these indexes nor the
        // geometries could be compared.
        QVERIFY2(siblings.indexOf(top) > siblings.indexOf(widget), qPrintable(name));
        QVERIFY2(top->geometry().contains(widget->geometry()), qPrintable(name));
        // Nothing beneath can be clicked either.
        const QWidget* hit = parent->childAt(widget->geometry().center());
        // childAt() gives the innermost widget, which may lie inside the cover. The centre of 编辑框6
        // is about (323, 335), where 编辑框12 of 分组框3 stands, hence the test for an ancestor.
        QVERIFY2(hit == top || top->isAncestorOf(hit), qPrintable(name));
        covered.push_back(widget);
    }

    const auto setCoveredVisible = [&covered](bool visible) {
        for (QWidget* widget : covered)
            widget->setVisible(visible);
    };

    // With the cover shown, the controls beneath add not a single pixel.
    const QImage withBeneath = parent->grab().toImage();
    setCoveredVisible(false);
    const QImage withoutBeneath = parent->grab().toImage();
    QVERIFY(withBeneath == withoutBeneath);

    // Without the cover they do show, so the comparison above proves something.
    top->hide();
    const QImage uncoveredWithout = parent->grab().toImage();
    // The controls beneath are still hidden from the first comparison, so the picture without them
    // is taken first and the one with them after this call.
    setCoveredVisible(true);
    const QImage uncoveredWith = parent->grab().toImage();
    QVERIFY(uncoveredWith != uncoveredWithout);
}

void TestMainWindowLayout::captionsFit_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");

    for (const Control& c : layout()) {
        const QString className = QString::fromUtf8(c.className);
        // Hidden controls are left out: the two link labels are 24 pixels wide and hold whole
        // addresses.
        const bool captioned =
            className == "QLabel" || className == "QPushButton" || className == "QGroupBox";
        if (captioned && c.visible)
            QTest::newRow(c.name) << QString::fromUtf8(c.caption) << c.geometry.size();
    }
}

void TestMainWindowLayout::captionsFit()
{
    QFETCH(QString, caption);
    QFETCH(QSize, size);

    const QWidget* widget = control(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(widget);
    const QFontMetrics metrics(widget->font());
    // The text is held against the full width of the control, with no allowance for borders. The
    // tightest case is 标签4: eight characters of 12 pixels make 96, exactly its width.
    QVERIFY2(metrics.horizontalAdvance(caption) <= size.width(),
             qPrintable(QStringLiteral("%1 px wide for %2 px")
                            .arg(metrics.horizontalAdvance(caption))
                            .arg(size.width())));
    // Measures the ink of the glyphs, not the font's line height, which includes space above and
    // below them.
    QVERIFY(metrics.tightBoundingRect(caption).height() <= size.height());
}

void TestMainWindowLayout::titleSetWhenShownAndActivated()
{
    MainWindow window;
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("Vandrel V2.381"));

    // Returning from another window sets the caption again.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    window.setWindowTitle(QStringLiteral("something else"));
    QApplication::setActiveWindow(&window);
    // Without this, a wrong title below could simply mean that the window never became active
    // again.
    QVERIFY(window.isActiveWindow());
    QCOMPARE(window.windowTitle(), QStringLiteral("Vandrel V2.381"));
}

void TestMainWindowLayout::closeReleasesVisualStyleOnce()
{
    // The record of calls lives outside the window, so it is emptied first to keep earlier windows
    // out of the count.
    clearClassXPCalls();
    MainWindow window;
    window.show();
    // Building and showing the window must not record a call; only closing may.
    QVERIFY(classXPCalls().empty());

    QVERIFY(window.close());
    // The window's end of life comes once, however often it is closed.
    window.show();
    // The window was shown again so that this closes a visible window once more. It lives on the
    // stack, so closing must not delete it. After both closes exactly one call, (0, 0), may be on
    // record.
    QVERIFY(window.close());
    const std::vector<std::pair<int, int>> released{{0, 0}};
    QCOMPARE(classXPCalls(), released);
}

// Supplies main(), which creates the QApplication before the test object. The .moc file is
// included because the class with Q_OBJECT is defined in a source file, not a header.
QTEST_MAIN(TestMainWindowLayout)
#include "TestMainWindowLayout.moc"
