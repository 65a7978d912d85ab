#pragma once

#include "CatalogueHandle.h"
#include "CatalogueReading.h"
#include "HandleRegistry.h"
#include "MainController.h"
#include "MainWindow.h"
#include "ProgramState.h"

#include <QModelIndex>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace harness {

// An entry as the user reads it: up to six fields in UTF-8, category first.
using Entry = QStringList;
using Entries = QList<Entry>;

// The real main window and its controller, started over small catalogues in a
// temporary working directory, driven through mouse and keyboard events. Message
// boxes are answered in test mode and recorded.
class MainWindowHarness
{
public:
    MainWindowHarness();
    // Works in `folder` as it is, which outlives the harness.
    explicit MainWindowHarness(const QString& folder);
    ~MainWindowHarness();
    MainWindowHarness(const MainWindowHarness&) = delete;
    MainWindowHarness& operator=(const MainWindowHarness&) = delete;

    bool isValid() const;
    QString filePath(const QString& name) const;

    // Writes ALIAS.edb with its schema (see fixture::makeCatalogue), fields
    // stored as GBK.
    static bool makeCatalogue(const QString& alias, const Entries& entries);
    // Adds entries to an existing catalogue from outside the program.
    static bool appendEntries(const QString& alias, const Entries& entries);
    // Every record of ALIAS.edb, six fields each, read by a store of its own as
    // the next start of the program would read them.
    static Entries storedEntries(const QString& alias);

    // Builds the window and its controller and runs the created handler as the
    // program's entry does; true once the window is on screen.
    bool start();
    // As the program itself starts: the main catalogue is read on another
    // thread while the window is built and shown. True once the window is on
    // screen, which may be before the tree is built.
    bool startReadingInBackground(bool readFirst = false);
    bool isStarting() const { return m_controller && m_controller->isStarting(); }

    MainWindow& window() { return *m_window; }
    // What the handlers work on, for calls no click of the user can make.
    Browsing& browsing() { return m_controller->browsing(); }
    const MainControls& controls() const { return m_window->controls(); }

    // --- what a user does ---
    void clickNavigation(int k);
    // Clicks item `index` (display order) of the tree; false when there is none.
    bool clickItem(int index);
    // Replaces the query box's text by typing, Chinese through the input method.
    void typeQuery(const QString& query);
    void clickSearch();
    void search(const QString& query);
    void clickNext();
    void clickPrevious();

    // Clicks button `index` of the edit toolbar 工具条2 (nothing happens when it
    // is disabled or hidden).
    void clickEditButton(int index);
    // Replaces the text of 编辑框n by typing; "\n" presses Enter.
    void typeInto(int n, const QString& text);
    void clickSave();   // 按钮4
    void clickCancel(); // 按钮5
    // Chooses the menu item with that caption; clicks slot `index` of 工具条1
    // (for a separator, hands its index to the toolbar's handlers).
    void chooseMenuItem(const QString& caption);
    void clickToolbarSlot(int index);

    // --- what a user sees ---
    // Tree items in display order: each category, then its names, read
    // through the view's model.
    QList<QModelIndex> items() const;
    // The tree's texts in display order, each name indented by two spaces.
    QStringList treeTexts() const;
    int selectedRow() const; // display-order row of the selected item, -1 for none
    QString box(int n) const;
    QStringList recipePanel() const; // 编辑框7 .. 编辑框12
    QStringList foodPanel() const;   // 编辑框1 .. 编辑框6
    // objectName of the control with the keyboard focus; empty for none.
    QString focusName() const;
    // Writes `text` into 编辑框first .. 编辑框last, as earlier typing would have.
    void fillBoxes(const QString& text, int first = 1, int last = 12);

private:
    QString m_oldDir;
    std::unique_ptr<QTemporaryDir> m_temporary; // when the harness made its folder
    QString m_folder;

public:
    HandleRegistry handles;
    CatalogueHandle store{&handles}; // the main window's
    ProgramState state;

private:
    std::unique_ptr<CatalogueReading> m_reading;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MainController> m_controller;
};

// `entries` with every entry filled up to six fields.
Entries sixFields(Entries entries);

// Panels show the name first, then the category, then fields 3 to 6.
QStringList panelOrder(const Entry& entry);

// Message boxes shown so far, one line each: "code|title|text".
QStringList messages();
QString message(int code, const QString& title, const QString& text);

// The title a box without one of its own shows.
QString defaultTitle();

} // namespace harness
