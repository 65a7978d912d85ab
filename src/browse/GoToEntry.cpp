#include "GoToEntry.h"

#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "EntryDisplay.h"
#include "CatalogueHandle.h"
#include "TreeView.h"

#include <QGroupBox>

namespace {

// The record that holds `entry` now: its own, or, when records moved, the
// first with its category and name; 0 when none does.
int recordOf(CatalogueHandle& store, const History::Entry& entry)
{
    const auto holds = [&store, &entry] {
        return store.readField(catalogues::categoryField) == entry.category &&
               store.readField(catalogues::nameField) == entry.name;
    };
    if (entry.record >= 1 && entry.record <= store.recordCount()) {
        store.goTo(entry.record);
        if (holds())
            return entry.record;
    }
    store.first();
    return store.find(holds) ? store.recordNumber() : 0;
}

// After the entry is selected: a tree given the focus with no current item
// makes its first row current, and lays out all its rows to find it.
void focusTree(const Browsing& b)
{
    b.controls.tree->setFocus(Qt::OtherFocusReason);
}

// Whether the panel shows the history's current entry.
bool showsCurrent(const Browsing& b)
{
    const History::Entry* current = b.state.history.current();
    return current && b.state.shownRecord != 0 && current->alias == b.state.openCatalogue &&
           current->record == b.state.shownRecord;
}

} // namespace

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
    selectEntry(b, record);
    focusTree(b);
    return true;
}

bool canWalkHistory(const Browsing& b, int direction)
{
    return direction < 0 ? b.state.history.canGoBack(showsCurrent(b))
                         : b.state.history.canGoForward();
}

bool walkHistory(Browsing& b, int direction)
{
    if (!canWalkHistory(b, direction) || !mayClearPanel(b))
        return false;
    const bool atCurrent = showsCurrent(b);
    const auto show = [&b](History::Entry& entry) {
        const catalogues::Catalogue* catalogue = catalogues::byAlias(entry.alias);
        if (!catalogue)
            return History::Outcome::Gone;
        if (b.state.openCatalogue != entry.alias &&
            (!switchCatalogue(b, *catalogue) || b.state.openCatalogue != entry.alias))
            return History::Outcome::Failed;
        entry.record = recordOf(b.store, entry);
        if (entry.record == 0)
            return History::Outcome::Gone;
        selectEntry(b, entry.record);
        focusTree(b);
        return History::Outcome::Shown;
    };
    const std::string shownCatalogue = b.state.openCatalogue;
    const bool shown = b.state.history.go(direction, atCurrent, show);
    // Every entry on the way was gone: the entry shown before is shown again
    // where the walk left its catalogue.
    if (const History::Entry* current = b.state.history.current();
        !shown && atCurrent && current && b.state.openCatalogue != shownCatalogue) {
        History::Entry again = *current;
        show(again);
    }
    tellHistoryChanged(b);
    return shown;
}
