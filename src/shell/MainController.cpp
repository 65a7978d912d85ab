#include "MainController.h"

#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "CategoryTree.h"
#include "EditCommands.h"
#include "EntryDisplay.h"
#include "IncompatibilityWindow.h"
#include "MainWindow.h"
#include "PictureButton.h"
#include "RecordStore.h"
#include "SaveEntry.h"
#include "Search.h"
#include "ToolBar.h"
#include "TreeView.h"
#include "VisualStyle.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>

#include <filesystem>

namespace {

// Main toolbar slots that have a command today.
constexpr int refreshSlot = 2;

} // namespace

MainController::MainController(RecordStore& store, ProgramState& state, MainWindow& window)
    : m_window(window), m_browsing{store, state, window.controls(), &window}
{
    connectControls();
    connectCommands();
}

void MainController::connectControls()
{
    const MainControls& c = m_window.controls();
    const auto& all = catalogues::browsable();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const catalogues::Catalogue& catalogue = all[i];
        connect(c.navButtons[i + 1], &QAbstractButton::clicked, this,
                [this, &catalogue] { switchCatalogue(m_browsing, catalogue); });
    }
    connect(c.tree, &ui::TreeView::selectionChanged, this,
            [this] { onTreeSelectionChanged(m_browsing); });
    connect(c.searchButton, &QPushButton::clicked, this, [this] { searchCatalogue(m_browsing); });
    connect(c.nextButton, &QPushButton::clicked, this, [this] { stepForward(m_browsing); });
    connect(c.previousButton, &QPushButton::clicked, this, [this] { stepBack(m_browsing); });

    connect(c.editToolBar, &ui::ToolBar::clicked, this,
            [this](int index) { onEditToolbarClick(m_browsing, index); });
    for (QPushButton* save : {c.recipeSave, c.foodSave})
        connect(save, &QPushButton::clicked, this, [this] { saveEdit(m_browsing); });
    for (QPushButton* cancel : {c.recipeCancel, c.foodCancel})
        connect(cancel, &QPushButton::clicked, this, [this] { cancelEdit(m_browsing); });
}

void MainController::connectCommands()
{
    const MainControls& c = m_window.controls();
    connect(c.menuActions.at(QStringLiteral("刷新")), &QAction::triggered, this,
            &MainController::refresh);
    connect(c.menuActions.at(QStringLiteral("退出")), &QAction::triggered, &m_window,
            &QWidget::close);
    connect(c.menuActions.at(QStringLiteral("食物相克查询")), &QAction::triggered, this,
            &MainController::openIncompatibility);
    connect(c.mainToolBar, &ui::ToolBar::clicked, this, [this](int slot) {
        if (slot == refreshSlot)
            refresh();
    });
}

void MainController::refresh()
{
    selectOwnCatalogue(m_browsing);
    buildCategoryTree(m_browsing.store, *m_window.controls().tree);
}

void MainController::openIncompatibility()
{
    // Open already: brought forward rather than opened twice.
    if (!m_incompatibility) {
        m_incompatibility = new IncompatibilityWindow(m_browsing, &m_window);
        m_incompatibility->show();
        m_incompatibility->onCreated();
    }
    m_incompatibility->raise();
    m_incompatibility->activateWindow();
}

void MainController::onMainWindowCreated()
{
    classXP(0, 1);
    const MainControls& c = m_window.controls();
    m_window.show();
    c.searchGroup->show();
    c.recipePanel->show();
    c.editToolBar->show();

    const catalogues::Catalogue& personal = catalogues::personal();
    std::error_code error;
    if (!std::filesystem::exists(std::string(personal.alias) + ".edb", error))
        m_browsing.store.create(std::string(personal.alias), catalogues::personalSchema());

    switchCatalogue(m_browsing, catalogues::mainCatalogue());
    refresh();
    c.tree->setFocus(Qt::OtherFocusReason);
}
