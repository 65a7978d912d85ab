/*
 * Turns clicks, menu items and toolbar slots into calls that work on one shared Browsing state.
 * Construction connects them; then either onMainWindowCreated() opens the main catalogue in one
 * go, or startUp() shows the window and leaves the tree to finishStartUp(), which runs when the
 * reading is done or at the first input, whichever comes first. Commands that would drop typed
 * text ask mayClearPanel() first, and those that change catalogue data pass refusedAsReadOnly().
 * Damage to a database is reported from inside the store and handled later, from the event loop.
 */
#include "MainController.h"

#include "AboutWindow.h"
#include "CatalogueReading.h"
#include "CatalogueSwitch.h"
#include "CatalogueTransfer.h"
#include "Catalogues.h"
#include "CategoryTree.h"
#include "CollectEntry.h"
#include "DataFiles.h"
#include "DataFolder.h"
#include "Dialogs.h"
#include "FailureCause.h"
#include "EditButtons.h"
#include "EditCommands.h"
#include "EntryDisplay.h"
#include "FindWindow.h"
#include "GoToEntry.h"
#include "IncompatibilityWindow.h"
#include "MainWindow.h"
#include "MealPlanWindow.h"
#include "OutsideCommands.h"
#include "PictureButton.h"
#include "PrintPreviewWindow.h"
#include "CatalogueHandle.h"
#include "SaveEntry.h"
#include "Search.h"
#include "SystemInfoWindow.h"
#include "TermsWindow.h"
#include "Text.h"
#include "ToolBar.h"
#include "TreeView.h"
#include "UnsavedText.h"
#include "VisualStyle.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <map>
#include <utility>

// The registry, store, state and window are all held by reference and must outlive the controller;
// the destructor still uses the store.
MainController::MainController(HandleRegistry& handles, CatalogueHandle& store, ProgramState& state,
                               MainWindow& window)
    : m_handles(handles), m_window(window), m_browsing{store, state, window.controls(), &window}
{
    connectControls();
    connectCommands();
    // Text typed for an edit is asked about before anything clears it, the
    // end of the program included.
    m_browsing.mayClearPanel = [this] { return editing::settleUnsavedText(m_browsing); };
    m_browsing.historyChanged = [this] { offerHistory(); };
    offerHistory();
    // Lets eventFilter() see the window's Close before MainWindow::closeEvent() does.
    m_window.installEventFilter(this);
    // Opened again after a restore or a clearing that failed: the tree still
    // shows the catalogue, unless it could not be opened.
    store.setReopened([this](bool opened) {
        if (opened)
            return;
        // Leaves the same state as onDamage() does for the catalogue shown: none open, an empty
        // tree and no selection.
        m_browsing.state.openCatalogue.clear();
        m_window.controls().tree->removeAll();
        showNoSelection(m_browsing);
    });
    // Reported while the store is at work: acted on once the handler running
    // now has finished.
    CatalogueHandle::setDamageHandler([this](const std::string& alias, const std::string& message) {
        // Both strings are captured by value, as the references may not last until the timer
        // fires. With `this` as context the call is dropped if the controller is destroyed first.
        QTimer::singleShot(0, this, [this, alias, message] { onDamage(alias, message); });
    });
}

MainController::~MainController()
{
    // Both callbacks capture this controller, and unlike Qt connections they don't end with it, so
    // they are taken back here.
    CatalogueHandle::setDamageHandler({});
    m_browsing.store.setReopened({});
}

// The callbacks handed out capture this controller, so the result must not outlive it.
FileWork MainController::fileWork()
{
    // Emptied, the personal catalogue is what the main window has open and
    // shows, whichever catalogue it showed before.
    const auto showCleared = [this] {
        Browsing& b = m_browsing;
        const std::string personal(catalogues::personal().alias);
        // The store has to be on the personal catalogue before the tree is rebuilt from it; when
        // it is there already, it isn't opened a second time.
        if (b.store.alias() != personal)
            b.store.open(personal);
        buildCategoryTree(b.store, *b.controls.tree);
        // The entry shown, and any edit of it, went with the records.
        showNoSelection(b);
    };
    return {m_handles, &m_window, [this] { return mayClearPanel(m_browsing); }, showCleared};
}

void MainController::onDamage(const std::string& alias, const std::string& message)
{
    ui::Dialogs::message(&m_window, QStringLiteral("此数据库已损坏，已将其关闭！"),
                         ui::Dialogs::Error, QStringLiteral("错误"),
                         QString::fromStdString(message));
    // The handle and the catalogue shown are compared separately. Damage may concern a database
    // that only another window uses; then the tree and the panels here stay as they are.
    if (m_browsing.store.alias() == alias)
        m_browsing.store.close();
    if (alias != m_browsing.state.openCatalogue)
        return;
    m_browsing.state.openCatalogue.clear();
    m_window.controls().tree->removeAll();
    showNoSelection(m_browsing);
}

void MainController::connectControls()
{
    // Lambdas here and in connectCommands() capture `c` by reference and run long after the method
    // has returned, so controls() has to refer to an object that lives as long as the window.
    const MainControls& c = m_window.controls();
    const auto& all = catalogues::browsable();
    // The buttons count from 1 and the list from 0: all[0] belongs to navButtons[1], all[3] to
    // navButtons[4]. The lambda keeps a reference into the list, which must therefore outlast the
    // connection.
    for (std::size_t i = 0; i < all.size(); ++i) {
        const catalogues::Catalogue& catalogue = all[i];
        connect(c.navButtons[i + 1], &QAbstractButton::clicked, this,
                [this, &catalogue] { switchCatalogue(m_browsing, catalogue); });
    }
    connect(c.tree, &ui::TreeView::selectionChanged, this,
            [this] { onTreeSelectionChanged(m_browsing); });
    connect(c.searchButton, &QPushButton::clicked, this, [this] { searchCatalogue(m_browsing); });
    connect(c.queryBox, &QLineEdit::returnPressed, this, [this] { searchCatalogue(m_browsing); });
    connect(c.nextButton, &QPushButton::clicked, this, [this] { stepForward(m_browsing); });
    connect(c.previousButton, &QPushButton::clicked, this, [this] { stepBack(m_browsing); });

    connect(c.editToolBar, &ui::ToolBar::clicked, this, [this, &c](int index) {
        // 查询 only reads; every other button chooses or makes a change.
        if (index == Search || !refusedAsReadOnly(c.editToolBar->caption(index)))
            onEditToolbarClick(m_browsing, index);
    });
    // Both panels share one handler; the button's own text names the command in the refusal.
    for (QPushButton* save : {c.recipeSave, c.foodSave})
        connect(save, &QPushButton::clicked, this, [this, save] {
            if (!refusedAsReadOnly(save->text()))
                saveEdit(m_browsing);
        });
    for (QPushButton* cancel : {c.recipeCancel, c.foodCancel})
        connect(cancel, &QPushButton::clicked, this, [this] { cancelEdit(m_browsing); });
}

void MainController::connectCommands()
{
    const MainControls& c = m_window.controls();
    // Commands that the menu and the main toolbar share are named once and connected in both
    // places: 数据备份 and slot 4 run the same `backup`.
    const std::function<void()> systemInfo = [this] {
        const QString information =
            datafolder::informationFile(QCoreApplication::applicationDirPath());
        openWindow(m_systemInfo, information);
    };
    const std::function<void()> backup = [this] {
        if (!refusedAsReadOnly(QStringLiteral("数据备份")))
            backupData(&m_window);
    };
    const std::function<void()> restore = [this] {
        if (refusedAsReadOnly(QStringLiteral("数据恢复")))
            return;
        // What is kept of catalogues not shown holds their files open too.
        m_browsing.state.keptCatalogues.clear();
        restoreData(fileWork());
    };
    const std::function<void()> clear = [this] {
        if (refusedAsReadOnly(QStringLiteral("数据清空")))
            return;
        // Kept catalogues let go of their files before the clearing, as before a restore, and only
        // once the command is known not to be refused.
        m_browsing.state.keptCatalogues.clear();
        clearPersonalCatalogue(fileWork());
    };
    const std::function<void()> mail = [this, &c] { openLink(&m_window, c.mailLink); };
    const std::function<void()> upgrade = [this] {
        // The program ends once the upgrader starts: text typed for an edit
        // is asked about first.
        const QString programFolder = QCoreApplication::applicationDirPath();
        // With no upgrader in the folder the question is skipped, but runUpgrader() is still
        // called.
        if (hasUpgrader(programFolder) && !mayClearPanel(m_browsing))
            return;
        runUpgrader(&m_window, programFolder);
    };
    const std::function<void()> help = [this] {
        runHelp(&m_window, QCoreApplication::applicationDirPath());
    };
    // `this->` is needed, since the local `refresh` hides the method of that name.
    const std::function<void()> refresh = [this] { this->refresh(); };

    // Each caption must match, character for character, one that MainWindow::buildMenus() gave an
    // item, the ellipsis included: at() below throws for a caption without an item.
    const std::pair<const char*, std::function<void()>> menuCommands[] = {
        {"刷新", refresh},
        {"系统信息", systemInfo},
        {"数据备份", backup},
        {"数据恢复", restore},
        {"数据清空", clear},
        {"退出", [this] { m_window.close(); }},
        {"疑难疾病咨询", mail},
        {"食疗小方疑问咨询", mail},
        {"软件在线升级", upgrade},
        {"食物相克查询", [this] { openWindow(m_incompatibility, m_browsing, m_handles); }},
        {"打印输出", [this] { openWindow(m_printPreview, m_browsing.store); }},
        {"Vandrel帮助", help},
        {"许可协议", [this] { openWindow(m_terms); }},
        {"给我来信", mail},
        {"访问作者主页", [this, &c] { openLink(&m_window, c.homePageLink); }},
        {"关于", [this] { openWindow(m_about); }},
        {"全文查询", [this] { openFindWindow(); }},
        {"打印当前条目", [this] { printShownEntry(); }},
        {"收入我的家庭食疗",
         [this] {
             if (!refusedAsReadOnly(QStringLiteral("收入我的家庭食疗")))
                 collectShownEntry(m_browsing, m_handles);
         }},
        {"加入今日菜单", [this] { addToMealPlan(); }},
        {"今日菜单…", [this] { openMealPlan(); }},
        {"后退", [this] { walkHistory(m_browsing, -1); }},
        {"前进", [this] { walkHistory(m_browsing, +1); }},
        {"放大字体", [this] { m_window.zoom().zoomIn(); }},
        {"缩小字体", [this] { m_window.zoom().zoomOut(); }},
        {"默认字体大小", [this] { m_window.zoom().reset(); }},
        {"导入到我的家庭食疗…",
         [this] {
             if (!refusedAsReadOnly(QStringLiteral("导入到我的家庭食疗")))
                 editing::importIntoPersonal(m_browsing, m_handles);
         }},
        {"导出我的家庭食疗…", [this] { editing::exportPersonal(m_browsing, m_handles); }},
    };
    // connect() stores its own copy of `command`, so this array and the local functions may go
    // when the method returns.
    for (const auto& [caption, command] : menuCommands)
        connect(c.menuActions.at(QString::fromUtf8(caption)), &QAction::triggered, this, command);

    // At either end of the sizes, the command that would go past it is greyed out.
    const auto showTextSize = [this, &c] {
        const ui::Zoom& zoom = m_window.zoom();
        c.menuActions.at(QStringLiteral("放大字体"))->setEnabled(zoom.canZoomIn());
        c.menuActions.at(QStringLiteral("缩小字体"))->setEnabled(zoom.canZoomOut());
        c.menuActions.at(QStringLiteral("默认字体大小"))
            ->setEnabled(zoom.percent() != ui::Zoom::standard);
    };
    connect(&m_window.zoom(), &ui::Zoom::changed, this, showTextSize);
    // Called once by hand, because changed() only tells of later changes and the three items must
    // fit the size from the start.
    showTextSize();

    // Slots 0, 3 and 7 are separators and slot 11 is empty: they do nothing.
    const std::map<int, std::function<void()>> slotCommands = {
        {1, systemInfo}, {2, refresh}, {4, backup},  {5, restore},
        {6, clear},      {8, mail},    {9, upgrade}, {10, help},
    };
    // Slots count every place that buildMainToolBar() adds, separators included: 备份 is slot 4 and
    // 帮助 slot 10. Inserting a button there shifts all later numbers in the map. The map is a
    // local, so it is captured by value.
    connect(c.mainToolBar, &ui::ToolBar::clicked, this, [slotCommands](int slot) {
        if (const auto found = slotCommands.find(slot); found != slotCommands.end())
            found->second();
    });
}

void MainController::followTextSize(const QList<QWidget*>& boxes)
{
    for (QWidget* box : boxes)
        m_window.zoom().apply(box);
}

bool MainController::refusedAsReadOnly(const QString& command)
{
    if (!m_browsing.state.readOnly)
        return false;
    // Both values go into one arg() call, so a folder whose name contains %1 or %2 is not itself
    // filled in.
    ui::Dialogs::message(&m_window, QStringLiteral("Vandrel正以只读方式运行，不能修改数据！"),
                         ui::Dialogs::Warning, QStringLiteral("注意！"), {},
                         QStringLiteral("“%1”未执行：数据文件夹无法写入。\n文件夹：%2")
                             .arg(command, QDir::toNativeSeparators(QDir::currentPath())));
    return true;
}

// Runs at construction and again through historyChanged. The steps -1 and +1 are those that the
// two commands pass to walkHistory().
void MainController::offerHistory()
{
    const MainControls& c = m_window.controls();
    c.menuActions.at(QStringLiteral("后退"))->setEnabled(canWalkHistory(m_browsing, -1));
    c.menuActions.at(QStringLiteral("前进"))->setEnabled(canWalkHistory(m_browsing, +1));
}

void MainController::openFindWindow()
{
    // Unlike openWindow(), this makes a window only when none exists. A hidden one is brought up
    // again, so openEntry is connected once for each window made.
    if (!m_find) {
        m_find = new FindWindow(m_browsing.state, m_handles, &m_window);
        connect(m_find, &FindWindow::openEntry, this, &MainController::openFound);
        followTextSize(m_find->textBoxes());
    }
    m_find->bringUp();
}

void MainController::openFound(const QString& alias, int record)
{
    const std::string wanted = alias.toStdString();
    // The search window keeps the keyboard, so that Down and Enter open the
    // next hit.
    if (wanted == catalogues::incompatibilityAlias) {
        openWindow(Focus::Leave, m_incompatibility, m_browsing, m_handles);
        // openWindow() has either made the window or brought the open one forward, so the pointer
        // is set here.
        m_incompatibility->showPair(record);
        return;
    }
    // An alias that names no catalogue is ignored.
    if (const catalogues::Catalogue* catalogue = catalogues::byAlias(wanted))
        goToEntry(m_browsing, *catalogue, record);
}

bool MainController::showsEntry()
{
    // Record 0 means that no entry is shown. The store must be open too, because the callers go on
    // to read fields from it.
    if (m_browsing.state.shownRecord != 0 && m_browsing.store.isOpen())
        return true;
    ui::Dialogs::message(&m_window, QStringLiteral("请先在目录中选择一个条目！"),
                         ui::Dialogs::Error, QStringLiteral("错误！"));
    return false;
}

void MainController::printShownEntry()
{
    Browsing& b = m_browsing;
    if (!showsEntry())
        return;
    // Fields are read at the store's current record, so it is moved to the entry shown first.
    b.store.goTo(b.state.shownRecord);
    const catalogues::Catalogue* shown = catalogues::byAlias(b.state.openCatalogue);
    // An alias that byAlias() doesn't know falls back to the recipe layout.
    const catalogues::Layout layout = shown ? shown->layout : catalogues::Layout::Recipe;
    QStringList notes;
    // The notes are drawn from the ingredients field, so an entry in another layout is printed
    // with an empty list.
    if (layout == catalogues::Layout::Recipe)
        notes = m_hints(b.store.readField(catalogues::ingredientsField));
    openWindow(m_printPreview, b.store);
    m_printPreview->showEntry(layout, notes);
}

void MainController::addToMealPlan()
{
    Browsing& b = m_browsing;
    if (!showsEntry())
        return;
    b.store.goTo(b.state.shownRecord);
    // The fields are copied into the entry as the store's own bytes; only the text for the
    // messages is decoded.
    const mealplan::Entry entry{b.state.openCatalogue,
                                std::string(b.store.readField(catalogues::categoryField)),
                                std::string(b.store.readField(catalogues::nameField))};
    // An entry without a name is announced by its category: name "" with category "粥" gives "粥".
    const QString name = text::toQString(entry.name.empty() ? entry.category : entry.name);
    if (!m_mealPlan.add(entry)) {
        ui::Dialogs::message(&m_window, QStringLiteral("该条目已在今日菜单中！"),
                             ui::Dialogs::Information, {}, {}, name);
        return;
    }
    // An open list window is refreshed even when the file could not be written; the write error
    // then takes the place of the success message.
    if (m_mealPlanWindow && !m_mealPlanWindow->isHidden())
        m_mealPlanWindow->refresh();
    if (!m_mealPlan.writeError().empty()) {
        reportWriteError(&m_window, m_mealPlan);
        return;
    }
    ui::Dialogs::message(&m_window, QStringLiteral("已加入今日菜单：") + name,
                         ui::Dialogs::Information);
}

void MainController::openMealPlan()
{
    // Must be asked before openWindow(), which makes a new window under this same condition. Only
    // a new window needs the connections: made again on an open one, they would run openFound()
    // twice for one signal.
    const bool made = !m_mealPlanWindow || m_mealPlanWindow->isHidden();
    openWindow(m_mealPlanWindow, m_mealPlan, m_handles);
    if (!made)
        return;
    connect(m_mealPlanWindow, &MealPlanWindow::openEntry, this, &MainController::openFound);
    connect(m_mealPlanWindow, &MealPlanWindow::printRequested, this,
            [this](const QByteArray& composed) {
                openWindow(m_printPreview, m_browsing.store);
                m_printPreview->showComposed(composed.toStdString());
            });
}

void MainController::refresh()
{
    // Rebuilding the tree ends with no selection and cleared panels, so typed text is settled
    // first.
    if (!mayClearPanel(m_browsing))
        return;
    buildCategoryTree(m_browsing.store, *m_window.controls().tree);
    showNoSelection(m_browsing);
}

void MainController::onMainWindowCreated()
{
    showWindow();
    switchCatalogue(m_browsing, catalogues::mainCatalogue());
    m_window.controls().tree->setFocus(Qt::OtherFocusReason);
}

void MainController::startUp(CatalogueReading& reading)
{
    showWindow();
    // Only the first half of a switch: finishStartUp() completes it with finishSwitch() once the
    // catalogue has been read.
    beginSwitch(m_browsing, catalogues::mainCatalogue());
    m_window.controls().tree->setFocus(Qt::OtherFocusReason);
    // Must be set before anything can reach finishStartUp(), which returns at once without it.
    // From here until then isStarting() is true.
    m_reading = &reading;
    // Read while the window was built: the tree goes in before the window is
    // first painted, which then paints it once, whole.
    if (reading.isDone()) {
        finishStartUp();
        return;
    }
    // Installed on the application, so that input to any widget, not just to the window itself,
    // brings the tree in first. finishStartUp() takes it off again.
    qApp->installEventFilter(this);
    // Else the tree is built after what waits already, the window's painting
    // included, so that the window shows at once.
    const auto buildWhenIdle = [this] {
        QCoreApplication::postEvent(this, new QEvent(catalogueRead), Qt::LowEventPriority);
    };
    // Queued, so that the lambda runs on this object's thread, whichever thread emits done(). If
    // the signal arrives and the check below succeeds as well, two events are posted; the second
    // finds m_reading null and does nothing.
    connect(&reading, &CatalogueReading::done, this, buildWhenIdle, Qt::QueuedConnection);
    // Read already before the connection was made: done() went unheard.
    if (reading.isDone())
        buildWhenIdle();
}

void MainController::customEvent(QEvent* event)
{
    // Not for a window closed meanwhile: the program is ending.
    if (event->type() == catalogueRead && m_window.isVisible())
        finishStartUp();
}

void MainController::finishStartUp()
{
    // The posted event, the user's input and startUp() itself all lead here; only the first to
    // arrive finds a reading.
    if (!m_reading)
        return;
    // Cleared before the work starts, so that an event handled meanwhile which leads back here
    // returns at once instead of taking the result twice.
    CatalogueReading* reading = std::exchange(m_reading, nullptr);
    qApp->removeEventFilter(this);
    // Taken in a statement of its own, since the order in which a call's arguments are evaluated
    // is unspecified and take() is to run before takeTree(). Input can lead here while the reading
    // is still under way, so take() has to cope with that.
    CatalogueHandle::Opening opening = reading->take();
    finishSwitch(m_browsing, catalogues::mainCatalogue(), std::move(opening), reading->takeTree());
    m_window.controls().tree->setFocus(Qt::OtherFocusReason);
    emit startedUp();
}

bool MainController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_window && event->type() == QEvent::Close) {
        // False passes the event on to closeEvent(). Otherwise it is ignored, so the window stays
        // open, and stopped here, so closeEvent() neither stores the geometry nor releases the
        // style.
        if (mayClearPanel(m_browsing))
            return false;
        event->ignore();
        return true;
    }
    // Painting, moving and resizing go on while the catalogue is read; what
    // the user does waits for it. Closing doesn't: nothing can be unsaved yet.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::InputMethod:
        // The event is not swallowed: the tree is built first, then the event goes on to its
        // target, so an early key press meets the finished tree. The filter on the main window
        // stays for good, and after the start this call returns at once.
        finishStartUp();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The window as the created event shows it, with the personal catalogue made
// when missing.
void MainController::showWindow()
{
    // MainWindow::closeEvent() makes the matching classXP(0, 0) call, once.
    classXP(0, 1);
    const MainControls& c = m_window.controls();
    // Kept in the data folder; in a read-only one, for this run only.
    m_mealPlan.load(
        QFile::encodeName(QDir::current().absoluteFilePath(QString::fromUtf8(mealplan::fileName)))
            .toStdString(),
        !m_browsing.state.readOnly);
    m_window.show();
    c.searchGroup->show();
    c.recipePanel->show();
    c.editToolBar->show();

    // Made when missing; when it can't be made (a full disk, a read-only
    // folder) the user hears where and why, and the program goes on. A
    // read-only start has told the user so already.
    const std::string personal(catalogues::personal().alias);
    std::error_code error;
    // The conditions run in order and stop at the first that fails. A read-only start checks
    // nothing; an existing file ends the test before create(), so it isn't made anew; a failed
    // create() is reported only if there is still no file afterwards. With the error_code,
    // exists() returns false instead of throwing when the check itself fails.
    if (!m_browsing.state.readOnly && !std::filesystem::exists(CatalogueHandle::fileOf(personal), error) &&
        !m_browsing.store.create(personal, catalogues::personalSchema()) &&
        !std::filesystem::exists(CatalogueHandle::fileOf(personal), error))
        ui::Dialogs::message(&m_window, QStringLiteral("无法建立“我的家庭食疗”数据库！"),
                             ui::Dialogs::Error, QStringLiteral("错误"),
                             store::tellCauses(
                                 QStringLiteral("文件夹：%1\n原因：%2")
                                     .arg(QDir::toNativeSeparators(QDir::currentPath()),
                                          QString::fromStdString(m_browsing.store.fileError())))
                                 .details());
}
