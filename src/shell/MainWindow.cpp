#include "MainWindow.h"

#include "AccessibleNames.h"
#include "Controls.h"
#include "PictureButton.h"
#include "Pictures.h"
#include "Text.h"
#include "ToolBar.h"
#include "TreeView.h"
#include "VisualStyle.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>

#include <array>

namespace {

using ui::button;
using ui::group;
using ui::label;
using ui::memoBox;
using ui::place;

const QString windowCaption = QStringLiteral("Vandrel V2.381");
constexpr int navigationBarHeight = 464;
const QString geometryKey = QStringLiteral("MainWindow/geometry");

// The user's own settings, beside those of other programs.
QSettings settings()
{
    return QSettings(QStringLiteral("Vandrel"), QStringLiteral("Vandrel"));
}

// Never shown: the label only carries the target that the link commands open.
QLabel* linkHolder(QWidget* parent, const QString& name, const QRect& geometry,
                   const QString& target)
{
    auto* result = label(parent, name, geometry, target);
    result->setTextFormat(Qt::PlainText);
    result->hide();
    return result;
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowIcon(ui::Pictures::programIcon());
    buildMenus();

    // The client area is never smaller than its design: a smaller window
    // scrolls it, so that every control can still be reached.
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("clientScroll"));
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    // Not a stop of its own in the Tab order; it scrolls to whatever gets the focus.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    auto* client = new QWidget;
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumSize(clientWidth, clientHeight);
    client->resize(clientWidth, clientHeight);
    m_client = client;

    auto* line = place<QFrame>(client, "外形框1", {0, 41, 1600, 2});
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    buildEditToolBar(client);
    buildFoodPanel(client);
    buildMainToolBar(client);
    buildSearchGroup(client);
    buildNavigationBar(client);

    // The edit toolbar lies over the search group and hides it completely while shown.
    m_controls.editToolBar->raise();
    m_scrollArea->setWidget(client);
    setCentralWidget(m_scrollArea);
    setReadingTabOrder();
    rememberGrowth();
    client->installEventFilter(this);
    for (int n = 1; n <= 12; ++n)
        m_zoom.apply(m_controls.boxes[n]);

    move(0, 0);
    resize(clientWidth, menuBar()->sizeHint().height() + clientHeight);
    fitIntoAvailableArea();
    ui::nameControls(this);
}

// The reading order of what is shown: the tree, the search group, the
// stepping buttons, then the panel's boxes from top to bottom and, while an
// entry is edited, 保存 and 取消. The navigation buttons stand before the
// tree, so that Shift+Tab from the tree reaches them. Hidden controls and
// those a cover keeps from the focus are passed over.
void MainWindow::setReadingTabOrder()
{
    const Controls& c = m_controls;
    std::vector<QWidget*> order{c.navButtons[1],  c.navButtons[2], c.navButtons[3], c.navButtons[4],
                                c.tree,           c.databaseBox,   c.queryBox,      c.searchButton,
                                c.previousButton, c.nextButton};
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        order.push_back(c.boxes[n]);
    order.insert(order.end(), {c.foodSave, c.foodCancel, c.recipeSave, c.recipeCancel});
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void MainWindow::rememberGrowth()
{
    const Controls& c = m_controls;
    const auto add = [this](QWidget* widget, Growth growth) {
        growth.widget = widget;
        growth.design = widget->geometry();
        m_growth.push_back(growth);
    };
    add(findChild<QWidget*>(QStringLiteral("外形框1")), {.widens = true});
    for (QWidget* panel :
         {static_cast<QWidget*>(c.foodPanel), static_cast<QWidget*>(c.recipePanel)})
        add(panel, {.widens = true, .heightens = true});
    for (QWidget* corner : {c.foodSave, c.foodCancel, c.recipeSave, c.recipeCancel})
        add(corner, {.followsRight = true});
    add(c.steppingGroup, {.followsRight = true});

    // Memo boxes by panel, top to bottom, each with its label.
    const std::array<std::array<int, 4>, 2> stacks{{{3, 4, 5, 6}, {9, 10, 11, 12}}};
    for (const auto& stack : stacks) {
        int total = 0;
        for (int n : stack)
            total += c.boxes[n]->height();
        int above = 0;
        for (int n : stack) {
            QWidget* box = c.boxes[n];
            const int height = box->height();
            add(box, {.widens = true, .rowsAbove = above, .rowHeight = height, .rowsTotal = total});
            // The label stands left of its box, at the box's top.
            for (QWidget* sibling : box->parentWidget()->findChildren<QWidget*>(
                     QString(), Qt::FindDirectChildrenOnly)) {
                const auto* label = qobject_cast<QLabel*>(sibling);
                if (label && label->buddy() == box)
                    add(sibling, {.rowsAbove = above, .rowsTotal = total});
            }
            above += height;
        }
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Resize)
        spreadExtraRoom(m_client->size() - QSize(clientWidth, clientHeight));
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::spreadExtraRoom(QSize extra)
{
    extra = extra.expandedTo(QSize(0, 0));
    if (extra == m_extra)
        return;
    m_extra = extra;
    const int dw = extra.width();
    const int dh = extra.height();
    for (const Growth& g : m_growth) {
        QRect place = g.design;
        if (g.followsRight)
            place.translate(dw, 0);
        if (g.widens)
            place.setWidth(place.width() + dw);
        if (g.heightens)
            place.setHeight(place.height() + dh);
        if (g.rowsTotal > 0) {
            const int shift = dh * g.rowsAbove / g.rowsTotal;
            const int grown = dh * (g.rowsAbove + g.rowHeight) / g.rowsTotal - shift;
            place.translate(0, shift);
            if (g.rowHeight > 0)
                place.setHeight(place.height() + grown);
        }
        g.widget->setGeometry(place);
    }

    // The navigation bar grows in height: what stands below the tree stays at
    // the bar's bottom, and the tree takes the difference, whichever
    // catalogue's button is above it.
    QWidget* bar = m_controls.navigationBar;
    const int growth = navigationBarHeight + dh - bar->height();
    ui::TreeView* tree = m_controls.tree;
    const int treeBottom = tree->geometry().bottom();
    for (int k = 2; k <= 4; ++k) {
        QWidget* navButton = m_controls.navButtons[k];
        if (navButton->y() > treeBottom)
            navButton->move(navButton->x(), navButton->y() + growth);
    }
    tree->resize(tree->width(), tree->height() + growth);
    bar->resize(bar->width(), bar->height() + growth);
}

void MainWindow::fitIntoAvailableArea()
{
    const QScreen* shownOn = screen();
    if (!shownOn || isMaximized() || isFullScreen())
        return;
    const QRect area = shownOn->availableGeometry();
    // The desktop's frame is known only once the window is shown; until then
    // it counts as none.
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(area.size() - frame));
    move(ui::insideArea(frameGeometry(), area));
}

void MainWindow::keepGeometryAcrossStarts()
{
    m_keepsGeometry = true;
    const QByteArray kept = settings().value(geometryKey).toByteArray();
    if (!kept.isEmpty())
        restoreGeometry(kept);
    fitIntoAvailableArea();
}

void MainWindow::buildMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(bar);

    addMenu("文件", {"刷新", "系统信息", "数据备份", "数据恢复", "数据清空", "退出"});
    addMenu("在线咨询", {"疑难疾病咨询", "食疗小方疑问咨询"});
    addMenu("升级", {"软件在线升级"});
    addMenu("食物相克", {"食物相克查询"});
    m_controls.printMenu = addMenu("打印", {"打印成文本", "打印输出"});
    addMenu("查询", {"全文查询", "打印当前条目"});
    // Commands of the catalogues as the user's own; an empty caption is a separator.
    addMenu("条目", {"收入我的家庭食疗", "加入今日菜单", "今日菜单…", "", "后退", "前进", "",
                     "放大字体", "缩小字体", "默认字体大小", "", "导入到我的家庭食疗…",
                     "导出我的家庭食疗…"});
    addMenu("帮助", {"Vandrel帮助", "许可协议", "给我来信", "访问作者主页", "关于"});
    // Anywhere in the main window, whichever control has the focus.
    m_controls.menuActions.at(QStringLiteral("全文查询"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    m_controls.menuActions.at(QStringLiteral("打印当前条目"))
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    const auto keys = [this](const char* caption, QList<QKeySequence> sequences) {
        m_controls.menuActions.at(QString::fromUtf8(caption))->setShortcuts(sequences);
    };
    keys("收入我的家庭食疗", {QKeySequence(Qt::CTRL | Qt::Key_D)});
    keys("加入今日菜单", {QKeySequence(Qt::CTRL | Qt::Key_M)});
    keys("今日菜单…", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M)});
    keys("后退", {QKeySequence(Qt::ALT | Qt::Key_Left)});
    keys("前进", {QKeySequence(Qt::ALT | Qt::Key_Right)});
    keys("放大字体", {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    keys("缩小字体", {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    keys("默认字体大小", {QKeySequence(Qt::CTRL | Qt::Key_0)});
    // Nothing has been shown yet to go back or forward to.
    for (const char* caption : {"后退", "前进"})
        m_controls.menuActions.at(QString::fromUtf8(caption))->setEnabled(false);

    // Printing is not offered: the menu and its items stay hidden for good.
    m_controls.printMenu->menuAction()->setVisible(false);
    for (QAction* item : m_controls.printMenu->actions())
        item->setVisible(false);
}

QMenu* MainWindow::addMenu(const QString& title, std::initializer_list<const char*> items)
{
    QMenu* menu = menuBar()->addMenu(title);
    menu->setObjectName(title);
    for (const char* item : items) {
        if (*item == '\0') {
            menu->addSeparator();
            continue;
        }
        const QString caption = QString::fromUtf8(item);
        QAction* action = menu->addAction(caption);
        action->setObjectName(caption);
        m_controls.menuActions[caption] = action;
    }
    return menu;
}

void MainWindow::buildMainToolBar(QWidget* client)
{
    // Its top edge lies above the client area and is cut off on purpose.
    auto* bar = place<ui::ToolBar>(client, "工具条1", {0, -4, 751, 28});
    bar->addSeparatorSlot();
    bar->addButton("信息", "系统信息");
    bar->addButton("刷新", "目录刷新");
    bar->addSeparatorSlot();
    bar->addButton("备份", "数据备份");
    bar->addButton("恢复", "数据恢复");
    bar->addButton("清空", "我的数据库清空");
    bar->addSeparatorSlot();
    bar->addButton("咨询");
    bar->addButton("升级", "在线升级");
    bar->addButton("帮助", "问题帮助");
    bar->addButton({});
    m_controls.mainToolBar = bar;
}

void MainWindow::buildNavigationBar(QWidget* client)
{
    QWidget* navigation = place<QWidget>(client, "画板1", {15, 48, 168, navigationBarHeight});
    m_controls.navigationBar = navigation;

    m_controls.tree = place<ui::TreeView>(navigation, "树型框1", {0, 15, 168, 404});
    m_controls.tree->setPictures(ui::Pictures::treePictures());
    // Items are added as stored GBK bytes and decoded when painted.
    m_controls.tree->setDecoder(&text::toQString);

    // Opening positions: the main catalogue's button on top, the others below the tree.
    struct NavButton
    {
        int top = 0;
        const char* words = "";
    };
    const std::array<NavButton, 4> navButtons{{
        {0, "家庭食疗数据库"},
        {419, "家庭食疗食物"},
        {434, "家庭食疗药膳"},
        {449, "我的家庭食疗"},
    }};
    for (int k = 1; k <= 4; ++k) {
        const NavButton& opening = navButtons[k - 1];
        auto* navButton = place<ui::PictureButton>(navigation, QStringLiteral("图形按钮%1").arg(k),
                                                   {0, opening.top, 168, 15});
        navButton->setWords(QString::fromUtf8(opening.words));
        m_controls.navButtons[k] = navButton;
    }
}

void MainWindow::buildSearchGroup(QWidget* client)
{
    QGroupBox* search = group(client, "分组框1", {200, 48, 576, 40}, "食疗查询：");
    m_controls.searchGroup = search;

    QLabel* databaseLabel = label(search, "标签3", {16, 16, 112, 16}, "您查询的数据库是：");
    m_controls.databaseBox = place<QLineEdit>(search, "编辑框13", {128, 14, 128, 20});
    databaseLabel->setBuddy(m_controls.databaseBox);
    QPalette blueText = m_controls.databaseBox->palette();
    blueText.setColor(QPalette::Text, Qt::blue);
    m_controls.databaseBox->setPalette(blueText);

    QLabel* queryLabel = label(search, "标签4", {264, 16, 96, 16}, "请输入查询名称：");
    m_controls.queryBox = place<QLineEdit>(search, "查询名称", {368, 14, 104, 20});
    queryLabel->setBuddy(m_controls.queryBox);
    m_controls.searchButton = button(search, "按钮1", {496, 14, 50, 20}, "查询");
}

void MainWindow::buildEditToolBar(QWidget* client)
{
    auto* bar = place<ui::ToolBar>(client, "工具条2", {200, 41, 794, 47});
    // Painted opaque so that nothing of the search group beneath shows through.
    bar->setAutoFillBackground(true);
    bar->addButton("添加", "尾部添加");
    bar->addButton("编辑", "数据编辑");
    bar->addButton("前插", "前面数据输入");
    bar->addButton("后插", "尾部数据输入");
    bar->addButton("上移", "数据上移");
    bar->addButton("下移", "数据下移");
    bar->addButton("上调", "数据上调");
    bar->addButton("下调", "数据下调");
    bar->addButton("删除", "数据删除");
    bar->addButton("查询", "食疗查询");
    m_controls.editToolBar = bar;
}

void MainWindow::buildFoodPanel(QWidget* client)
{
    QGroupBox* food = group(client, "分组框2", {200, 96, 576, 416}, "家庭食品食疗：");
    m_controls.foodPanel = food;
    m_controls.recipePanel = group(food, "分组框3", {0, 0, 576, 416}, "家庭食疗数据库：");

    auto& boxes = m_controls.boxes;
    m_controls.foodCancel = button(food, "按钮3", {504, 24, 56, 24}, "取消");
    m_controls.foodSave = button(food, "按钮2", {440, 24, 56, 24}, "保存");
    boxes[6] = memoBox(food, "编辑框6", {88, 272, 472, 128});
    label(food, "标签8", {16, 272, 64, 16}, "食疗小方：")->setBuddy(boxes[6]);
    boxes[5] = memoBox(food, "编辑框5", {88, 184, 472, 80});
    label(food, "标签7", {16, 184, 64, 16}, "食疗须知：")->setBuddy(boxes[5]);
    boxes[4] = memoBox(food, "编辑框4", {88, 120, 472, 56});
    label(food, "标签6", {16, 120, 64, 16}, "营养分析：")->setBuddy(boxes[4]);
    boxes[3] = memoBox(food, "编辑框3", {88, 56, 472, 56});
    label(food, "标签5", {16, 56, 64, 16}, "营养成分：")->setBuddy(boxes[3]);
    boxes[2] = place<QLineEdit>(food, "编辑框2", {304, 24, 128, 25});
    label(food, "标签2", {232, 24, 64, 16}, "食品分类：")->setBuddy(boxes[2]);
    boxes[1] = place<QLineEdit>(food, "编辑框1", {88, 24, 128, 25});
    label(food, "标签1", {16, 24, 64, 16}, "食品名称：")->setBuddy(boxes[1]);

    // The recipe panel covers everything else of the food panel while it is
    // shown, so it paints its whole rectangle, title strip included.
    m_controls.recipePanel->setAutoFillBackground(true);
    buildRecipePanel();
    m_controls.recipePanel->raise();
}

void MainWindow::buildRecipePanel()
{
    QGroupBox* recipe = m_controls.recipePanel;
    auto& boxes = m_controls.boxes;

    QGroupBox* stepping = group(recipe, "分组框4", {424, 16, 136, 35}, "查询");
    m_controls.steppingGroup = stepping;
    m_controls.nextButton = button(stepping, "按钮7", {72, 13, 56, 20}, "下一条");
    m_controls.previousButton = button(stepping, "按钮6", {9, 13, 56, 20}, "上一条");

    m_controls.homePageLink =
        linkHolder(recipe, "超级链接框2", {16, 192, 24, 16}, "https://vandrel.example/");
    m_controls.mailLink =
        linkHolder(recipe, "超级链接框1", {16, 160, 24, 16}, "mailto:feedback@vandrel.example");

    boxes[12] = memoBox(recipe, "编辑框12", {56, 328, 504, 72});
    label(recipe, "标签14", {16, 328, 48, 16}, "功效：")->setBuddy(boxes[12]);
    boxes[11] = memoBox(recipe, "编辑框11", {56, 240, 504, 80});
    label(recipe, "标签13", {16, 240, 48, 16}, "服法：")->setBuddy(boxes[11]);
    boxes[10] = memoBox(recipe, "编辑框10", {56, 128, 504, 104});
    label(recipe, "标签12", {16, 128, 40, 16}, "制作：")->setBuddy(boxes[10]);
    boxes[9] = memoBox(recipe, "编辑框9", {56, 56, 504, 64});
    label(recipe, "标签11", {16, 56, 40, 16}, "原料：")->setBuddy(boxes[9]);

    // Shown only in the personal catalogue, where they take the stepping group's corner.
    m_controls.recipeCancel = button(recipe, "按钮5", {504, 24, 56, 24}, "取消");
    m_controls.recipeCancel->hide();
    m_controls.recipeSave = button(recipe, "按钮4", {424, 24, 56, 24}, "保存");
    m_controls.recipeSave->hide();

    boxes[8] = place<QLineEdit>(recipe, "编辑框8", {256, 24, 160, 24});
    label(recipe, "标签10", {200, 24, 40, 16}, "分类：")->setBuddy(boxes[8]);
    boxes[7] = place<QLineEdit>(recipe, "编辑框7", {56, 24, 128, 24});
    label(recipe, "标签9", {16, 24, 40, 16}, "名称：")->setBuddy(boxes[7]);
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        setWindowTitle(windowCaption);
    QMainWindow::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    setWindowTitle(windowCaption);
    QMainWindow::showEvent(event);
    // Now that the desktop's frame is known, the whole window fits.
    if (!event->spontaneous())
        fitIntoAvailableArea();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted() && m_keepsGeometry)
        settings().setValue(geometryKey, saveGeometry());
    if (event->isAccepted() && !m_styleReleased) {
        m_styleReleased = true;
        classXP(0, 0);
    }
}
