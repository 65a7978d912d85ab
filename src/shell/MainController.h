#pragma once

#include "Browsing.h"
#include "DataFiles.h"
#include "HintLines.h"
#include "MealPlan.h"

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>

class AboutWindow;
class CatalogueReading;
class HandleRegistry;
class FindWindow;
class IncompatibilityWindow;
class MainWindow;
class MealPlanWindow;
class PrintPreviewWindow;
class SystemInfoWindow;
class TermsWindow;

// Connects the main window's controls and commands to their handlers, and runs
// what happens when the window has been created.
class MainController final : public QObject
{
    Q_OBJECT

public:
    // `store` is the main window's handle, one of `handles`, to which the
    // secondary windows' handles join as well.
    MainController(HandleRegistry& handles, CatalogueHandle& store, ProgramState& state,
                   MainWindow& window);
    ~MainController() override;

    // The created event: shows the window, makes sure the personal catalogue
    // exists and opens the main catalogue.
    void onMainWindowCreated();
    // The same as the program runs it: the window is shown and answers at once
    // while `reading` reads the main catalogue. Input waits until the tree is
    // built, so every command acts as after onMainWindowCreated().
    void startUp(CatalogueReading& reading);
    bool isStarting() const { return m_reading != nullptr; }

    Browsing& browsing() { return m_browsing; }

signals:
    // startUp() has built the main catalogue's tree, or reported why it could not.
    void startedUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void customEvent(QEvent* event) override;

private:
    void showWindow();
    void finishStartUp();
    void connectControls();
    void connectCommands();
    void refresh();
    // What the file commands (backup, restore, clearing) work on.
    FileWork fileWork();
    // 全文查询: the search window, made once and kept.
    void openFindWindow();
    // Shows an entry the search window found: in the main window, or a pair
    // of the incompatibility table in its own window.
    void openFound(const QString& alias, int record);
    // 打印当前条目: 打印浏览 for the entry the main window shows.
    void printShownEntry();
    // The text of `boxes` follows 放大字体, 缩小字体 and 默认字体大小.
    void followTextSize(const QList<QWidget*>& boxes);
    // 加入今日菜单: the entry the main window shows joins the list, once.
    void addToMealPlan();
    // 今日菜单…: the list's window.
    void openMealPlan();
    // Whether the main window shows an entry; false, having said so, when not.
    bool showsEntry();
    // In a read-only start, says that `command` writes and is not carried
    // out: true then.
    bool refusedAsReadOnly(const QString& command);
    // 后退 and 前进 can be chosen only when the history has an entry that way.
    void offerHistory();
    // A database turned out damaged: says so, closes it and, when it is the
    // catalogue shown, empties the tree and the panels.
    void onDamage(const std::string& alias, const std::string& message);

    // Whether a window opened takes the keyboard, or leaves it where it is.
    enum class Focus
    {
        Take,
        Leave
    };

    // Opens a secondary window, modeless and owned by the main window, and runs
    // its created event; one that is open already is brought forward instead,
    // and told so.
    template <typename Window, typename... Arguments>
    void openWindow(QPointer<Window>& window, Arguments&... arguments)
    {
        openWindow(Focus::Take, window, arguments...);
    }
    template <typename Window, typename... Arguments>
    void openWindow(Focus focus, QPointer<Window>& window, Arguments&... arguments)
    {
        // A window closed a moment ago waits to be deleted: open a new one.
        if (!window || window->isHidden()) {
            window = new Window(arguments..., &m_window);
            window->setAttribute(Qt::WA_ShowWithoutActivating, focus == Focus::Leave);
            window->show();
            if constexpr (requires { window->textBoxes(); })
                followTextSize(window->textBoxes());
            if constexpr (requires { window->onCreated(); })
                window->onCreated();
        } else if constexpr (requires { window->onBroughtForward(); }) {
            window->onBroughtForward();
        }
        window->raise();
        if (focus == Focus::Take)
            window->activateWindow();
    }

    HandleRegistry& m_handles;
    MainWindow& m_window;
    Browsing m_browsing;
    QPointer<IncompatibilityWindow> m_incompatibility;
    QPointer<SystemInfoWindow> m_systemInfo;
    QPointer<PrintPreviewWindow> m_printPreview;
    QPointer<AboutWindow> m_about;
    QPointer<TermsWindow> m_terms;
    QPointer<FindWindow> m_find;
    QPointer<MealPlanWindow> m_mealPlanWindow;
    HintLines m_hints;
    mealplan::MealPlan m_mealPlan;

    static constexpr QEvent::Type catalogueRead = QEvent::Type(QEvent::User + 1);
    CatalogueReading* m_reading = nullptr; // until the main catalogue is in
};
