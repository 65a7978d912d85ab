/*
 * Fills the boxes from the store's current record, or empties them, and sets the edit toolbar to
 * suit the tree's selection. A selection change closes the edit session, empties the panels and
 * remembers the item; for a name item it then moves the store to the item's record and fills the
 * panel in use. shownRecord follows the boxes, 0 meaning empty, and the history listener is told
 * after each filling or emptying.
 */
#include "EntryDisplay.h"

#include "Boxes.h"
#include "Catalogues.h"
#include "EditButtons.h"
#include "EditSession.h"
#include "CatalogueHandle.h"
#include "ToolBar.h"
#include "TreeView.h"

#include <QGroupBox>

namespace {

// Box numbers of fields 1 .. 6 in each panel (index 0 unused).
constexpr int recipeBoxes[] = {0, 8, 7, 9, 10, 11, 12};
// Fields 1 and 2 are crossed: field 1 goes to box 2 here and to box 8 in the recipe panel, field 2
// to box 1 or 7.
constexpr int foodBoxes[] = {0, 2, 1, 3, 4, 5, 6};

void fillPanel(Browsing& b, const int (&boxes)[7])
{
    for (int field : catalogues::shownOrder)
        showText(b.controls.boxes[boxes[field]], b.store.readField(field));
    b.state.shownRecord = b.store.recordNumber();
    // During a walk through the history visit() does nothing, so going back adds no entry.
    if (!b.state.openCatalogue.empty())
        b.state.history.visit({b.state.openCatalogue, b.state.shownRecord,
                               std::string(b.store.readField(catalogues::categoryField)),
                               std::string(b.store.readField(catalogues::nameField))});
    tellHistoryChanged(b);
}

void emptyPanels(Browsing& b)
{
    for (int n = 1; n <= 12; ++n)
        setBoxText(b.controls.boxes[n], QString());
    // With 0 here the window counts as not showing the history's current entry, so going back
    // returns to that entry first.
    b.state.shownRecord = 0;
    tellHistoryChanged(b);
}

void enableButtons(ui::ToolBar& bar)
{
    for (int button = Edit; button <= Search; ++button) {
        bar.setButtonDisabled(button, false);
        bar.setButtonChecked(button, false);
    }
}

void setButtonStates(ui::ToolBar& bar, const ui::TreeView& tree, int s)
{
    // Must come first, since the rules below only disable. With category 0, names 1 and 2,
    // category 3 and s = 1, item 0 is a category, so Promote and MoveUp go off while MoveDown
    // stays on.
    enableButtons(bar);
    auto isCategory = [&tree](int i) { return tree.parent(i) == -1; };
    auto disable = [&bar](std::initializer_list<int> buttons) {
        for (int button : buttons)
            bar.setButtonDisabled(button, true);
    };
    const int count = tree.count();
    if (isCategory(s + 1))
        disable({Demote});
    if (isCategory(s - 1))
        disable({Promote});
    if (isCategory(s))
        disable({MoveUp, MoveDown, Promote});
    if (s == 0)
        disable({MoveUp, Promote});
    if (s == count - 1)
        disable({InsertAfter, MoveDown, Demote});
    if (isCategory(s - 1))
        disable({MoveUp});
    if (isCategory(s + 1))
        disable({MoveDown, Promote});
}

} // namespace

void onTreeSelectionChanged(Browsing& b)
{
    const MainControls& c = b.controls;
    // The panel is about to show another item: nothing of it is being edited.
    endEditSession(b);
    emptyPanels(b);
    const int s = c.tree->selectedIndex();
    b.state.savedSelection = s;
    b.state.selectionCatalogue = b.state.openCatalogue;
    setButtonStates(*c.editToolBar, *c.tree, s);
    if (c.tree->parent(s) == -1)
        return;
    // Only a category can be demoted.
    c.editToolBar->setButtonDisabled(Demote, true);
    b.state.selectedRecord = c.tree->itemData(s);
    if (!c.recipePanel->isHidden())
        showRecipeEntry(b);
    else
        showFoodEntry(b);
}

void showNoSelection(Browsing& b)
{
    const MainControls& c = b.controls;
    endEditSession(b);
    emptyPanels(b);
    enableButtons(*c.editToolBar);
    // Append lies outside both loops and keeps its state; Search was just enabled and comes after
    // Delete.
    for (int button = Edit; button <= Delete; ++button)
        c.editToolBar->setButtonDisabled(button, true);
}

bool ownsSelection(const Browsing& b)
{
    return !b.state.openCatalogue.empty() && b.state.selectionCatalogue == b.state.openCatalogue;
}

void selectAgain(Browsing& b)
{
    ui::TreeView& tree = *b.controls.tree;
    if (ownsSelection(b))
        tree.setSelectedIndex(b.state.savedSelection);
    if (tree.selectedIndex() == -1)
        showNoSelection(b);
}

void showRecipeEntry(Browsing& b)
{
    b.store.goTo(b.state.selectedRecord);
    fillRecipePanel(b);
}

void showFoodEntry(Browsing& b)
{
    b.store.goTo(b.state.selectedRecord);
    fillFoodPanel(b);
}

void fillRecipePanel(Browsing& b)
{
    fillPanel(b, recipeBoxes);
}

void fillFoodPanel(Browsing& b)
{
    fillPanel(b, foodBoxes);
}
