#include "CatalogueSwitch.h"

#include "AccessibleNames.h"
#include "Catalogues.h"
#include "CategoryTree.h"
#include "Dialogs.h"
#include "EditSession.h"
#include "EntryDisplay.h"
#include "FailureCause.h"
#include "PictureButton.h"
#include "CatalogueHandle.h"
#include "ToolBar.h"
#include "TreeView.h"

#include <QGroupBox>
#include <QPushButton>

#include <utility>

namespace {

constexpr int barWidth = 168;
constexpr int buttonHeight = 15;

int buttonNumber(const catalogues::Catalogue& catalogue)
{
    const auto& all = catalogues::browsable();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].alias == catalogue.alias)
            return static_cast<int>(i) + 1;
    }
    return 1;
}

// Buttons 1 .. k at the top, the tree below button k, the rest at the bottom
// of the bar, however tall the window has made it.
void arrangeNavigationBar(const MainControls& c, int k)
{
    const int barHeight = c.navigationBar->height();
    const int treeHeight = barHeight - 4 * buttonHeight;
    for (int j = 2; j <= 4; ++j) {
        const int top = j <= k ? buttonHeight * (j - 1) : barHeight - buttonHeight * (5 - j);
        c.navButtons[j]->setGeometry(0, top, barWidth, buttonHeight);
    }
    c.tree->setGeometry(0, buttonHeight * k, barWidth, treeHeight);
}

void showPanels(const MainControls& c, const catalogues::Catalogue& catalogue)
{
    const bool food = catalogue.layout == catalogues::Layout::Food;
    const bool editable = catalogue.editable;
    c.recipePanel->setVisible(!food);
    if (!catalogue.panelCaption.empty())
        ui::retitle(c.recipePanel, QString::fromUtf8(catalogue.panelCaption));
    if (food) {
        c.foodPanel->show();
        c.foodSave->hide();
        c.foodCancel->hide();
    }
    c.steppingGroup->setVisible(!editable);
    c.previousButton->setVisible(!editable);
    c.nextButton->setVisible(!editable);
    c.editToolBar->setVisible(editable);
    c.recipeSave->setVisible(editable);
    c.recipeCancel->setVisible(editable);
    keepFocusOffCovered(c);
}

} // namespace

bool switchCatalogue(Browsing& b, const catalogues::Catalogue& catalogue)
{
    if (!mayClearPanel(b))
        return false;
    beginSwitch(b, catalogue);
    const std::string alias(catalogue.alias);
    KeptCatalogues::Read kept = b.state.keptCatalogues.takeOut(alias);
    if (!kept.opening.db)
        kept.opening = CatalogueHandle::read(alias);
    finishSwitch(b, catalogue, std::move(kept.opening), std::move(kept.tree));
    return true;
}

void beginSwitch(Browsing& b, const catalogues::Catalogue& catalogue)
{
    const MainControls& c = b.controls;
    KeptCatalogues::TreeItems tree = c.tree->takeItems();
    // Whatever was being edited belongs to the catalogue shown until now.
    endEditSession(b);
    showPanels(c, catalogue);
    arrangeNavigationBar(c, buttonNumber(catalogue));
    b.state.keptCatalogues.putAway(b.store, std::move(tree));
    b.state.searchIndex.clear();
    // The new tree has nothing selected: savedSelection keeps its number, but
    // no longer names an item of the tree shown.
    b.state.selectionCatalogue.clear();
}

void finishSwitch(Browsing& b, const catalogues::Catalogue& catalogue,
                  CatalogueHandle::Opening opening, KeptCatalogues::TreeItems tree)
{
    const MainControls& c = b.controls;
    const std::string alias(catalogue.alias);
    const FileStamp stamp = opening.stamp;
    const bool opened = b.store.take(std::move(opening));
    b.state.openCatalogue = opened ? alias : std::string();
    showNoSelection(b);

    if (opened) {
        if (tree)
            putBackCategoryTree(b.store, *c.tree, std::move(tree));
        else
            buildCategoryTree(b.store, *c.tree);
        b.state.keptCatalogues.showing(alias, stamp, b.store);
        return;
    }
    b.state.keptCatalogues.showing({}, stamp, b.store);
    // Never an empty tree without a word, the personal catalogue's included
    // (it has no message of its own: it takes the main catalogue's). The file
    // and the cause, missing, damaged or in use, stand on the line under it:
    // they are what the user can mend, and nothing else is left to detail.
    const std::string_view text = catalogue.openFailure.empty()
                                      ? catalogues::mainCatalogue().openFailure
                                      : catalogue.openFailure;
    const store::ToldCauses told =
        store::tellCauses(QString::fromStdString(alias + ".edb：" + b.store.fileError()));
    ui::Dialogs::message(b.window,
                         QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                         ui::Dialogs::Plain, {}, told.system, told.ours);
}
