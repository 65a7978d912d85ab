/*
 * Swaps two neighbouring records by reading both into recipeSwapFields and writing each one's
 * texts over the other. Record numbers stay put and only the contents move, so as a rule the tree
 * needs just two new item texts; otherwise it is rebuilt and nameItemOf looks up the entry's new
 * item.
 */
#include "MoveEntry.h"

#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "EditSupport.h"
#include "Text.h"
#include "TreeView.h"

using namespace editing;

namespace {

// The index of the name item that stands for `record`, or -1.
int nameItemOf(const ui::TreeView& tree, int record)
{
    for (int i = 0; i < tree.count(); ++i) {
        if (tree.parent(i) != -1 && tree.itemData(i) == record)
            return i;
    }
    return -1;
}

} // namespace

void moveEntry(Browsing& b, int d)
{
    ui::TreeView& tree = *b.controls.tree;
    CatalogueHandle& store = b.store;
    const int s = tree.selectedIndex();
    const int category = tree.parent(s);
    if (s == -1 || category == -1 || tree.parent(s + d) != category)
        return;

    auto& swap = b.state.recipeSwapFields;
    const int r = tree.itemData(s);
    store.goTo(r);
    for (int field = 1; field <= catalogues::entryFieldCount; ++field)
        swap[field - 1][0] = store.readField(field);
    store.skip(d);
    for (int field = 1; field <= catalogues::entryFieldCount; ++field)
        swap[field - 1][1] = store.readField(field);

    std::vector<std::string> moved;
    std::vector<std::string> neighbour;
    for (const auto& fields : swap) {
        moved.push_back(fields[0]);
        neighbour.push_back(fields[1]);
    }
    {
        CatalogueHandle::WriteScope scope(store);
        // After the reads the store still stands on the neighbour, so the moved entry is written
        // there first. With r = 5 and d = -1 it goes to record 4, then skip(1) returns to record 5
        // for the neighbour's texts.
        bool ok = store.modify(moved);
        store.skip(-d);
        ok = ok && store.modify(neighbour) && scope.commit();
        if (!ok)
            return reportFailedWrite(b, QStringLiteral("修改记录失败！"),
                                     QStringLiteral("记录错误"));
    }

    // With r = 5 and d = 1, an item that stands for record 7 fails this test: record 6, which took
    // the entry, has no item yet.
    if (tree.itemData(s + d) == r + d) {
        tree.setText(s, text::toQString(swap[1][1]));
        tree.setText(s + d, text::toQString(swap[1][0]));
        b.state.savedSelection = s + d;
        return;
    }
    // The neighbour record had no name, so no item of its own: the entry now
    // stands where the tree shows none.
    rebuildTree(b);
    b.state.savedSelection = nameItemOf(tree, r + d);
}
