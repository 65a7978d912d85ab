#include "GoToEntry.h"

#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "EntryDisplay.h"
#include "CatalogueHandle.h"
#include "TreeView.h"

#include <QGroupBox>

int itemOfRecord(const ui::TreeView& tree, int record)
{
    // Items in display order carry non-decreasing records: a category item
    // its run's first record, then its names theirs. The last item whose
    // record is not past `record`:
    int low = 0;
    int high = tree.count();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (tree.itemData(middle) <= record)
            low = middle + 1;
        else
            high = middle;
    }
    const int last = low - 1;
    if (last < 0 || tree.itemData(last) == record)
        return last;
    return tree.parent(last) == -1 ? last : tree.parent(last);
}

void selectEntry(Browsing& b, int record)
{
    ui::TreeView& tree = *b.controls.tree;
    const int item = itemOfRecord(tree, record);
    if (item == -1)
        return;
    const bool category = tree.parent(item) == -1;
    tree.expand(category ? item : tree.parent(item));
    if (tree.selectedIndex() == item)
        // Selected already: no selection change will show it again.
        onTreeSelectionChanged(b);
    else
        tree.setSelectedIndex(item);
    tree.scrollTo(tree.modelIndex(item));
    // A category item's click empties the panel; the category-only record it
    // stands for is what was asked for, and is shown.
    if (category && tree.itemData(item) == record) {
        b.store.goTo(record);
        if (!b.controls.recipePanel->isHidden())
            fillRecipePanel(b);
        else
            fillFoodPanel(b);
    }
}

bool goToEntry(Browsing& b, const catalogues::Catalogue& catalogue, int record)
{
    if (!mayClearPanel(b))
        return false;
    if (b.state.openCatalogue != catalogue.alias && !switchCatalogue(b, catalogue))
        return false;
    if (b.state.openCatalogue != catalogue.alias || itemOfRecord(*b.controls.tree, record) == -1)
        return false;
    b.controls.tree->setFocus(Qt::OtherFocusReason);
    selectEntry(b, record);
    return true;
}
