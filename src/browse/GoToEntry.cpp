#include "GoToEntry.h"

#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "EntryDisplay.h"
#include "TreeView.h"

namespace {

// The item that stands for `record`: its name item, or for a record without
// a name the item of the category whose run holds it.
int itemOf(const ui::TreeView& tree, int record)
{
    int category = -1;
    for (int i = 0; i < tree.count(); ++i) {
        const int data = tree.itemData(i);
        if (data > record)
            break;
        if (tree.parent(i) == -1)
            category = i;
        else if (data == record)
            return i;
    }
    return category;
}

} // namespace

bool goToEntry(Browsing& b, const catalogues::Catalogue& catalogue, int record)
{
    if (!mayClearPanel(b))
        return false;
    if (b.state.openCatalogue != catalogue.alias && !switchCatalogue(b, catalogue))
        return false;
    if (b.state.openCatalogue != catalogue.alias)
        return false;
    ui::TreeView& tree = *b.controls.tree;
    const int item = itemOf(tree, record);
    if (item == -1)
        return false;
    tree.expand(tree.parent(item) == -1 ? item : tree.parent(item));
    tree.setFocus(Qt::OtherFocusReason);
    if (tree.selectedIndex() == item) {
        // Selected already: no selection change will show it again.
        tree.scrollTo(tree.modelIndex(item));
        onTreeSelectionChanged(b);
    } else {
        tree.setSelectedIndex(item);
    }
    return true;
}
