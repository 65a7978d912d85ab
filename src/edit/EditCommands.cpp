#include "EditCommands.h"

#include "Boxes.h"
#include "EditButtons.h"
#include "EditSupport.h"
#include "EntryDisplay.h"
#include "MoveEntry.h"
#include "Restructure.h"
#include "ToolBar.h"
#include "TreeView.h"

using namespace editing;

namespace {

void emptyBoxes(const MainControls& c, std::initializer_list<int> boxes)
{
    for (int n : boxes)
        setBoxText(c.boxes[n], QString());
}

} // namespace

void onEditToolbarClick(Browsing& b, int index)
{
    if (index < Append || index > Search || !selectPersonal(b))
        return;
    const MainControls& c = b.controls;
    ui::TreeView& tree = *c.tree;
    if (index >= MoveUp && index <= Delete && tree.selectedIndex() == -1)
        return;

    b.state.nameBoxDisabled = false;
    b.state.categoryBoxDisabled = false;
    b.state.editMode = index;
    switch (index) {
    case Append:
        emptyBoxes(c, {7, 8, 9, 10, 11, 12});
        break;
    case Edit:
        if (tree.parent(tree.selectedIndex()) == -1)
            b.state.nameBoxDisabled = true;
        break;
    case InsertBefore:
    case InsertAfter:
        b.state.categoryBoxDisabled = true;
        emptyBoxes(c, {7, 9, 10, 11, 12});
        break;
    case MoveUp:
    case MoveDown:
        moveEntry(b, index == MoveUp ? -1 : 1);
        break;
    case Promote:
    case Demote:
    case Delete: {
        applyBoxFlags(b);
        const bool endedEarly = index == Promote  ? promoteEntry(b)
                                : index == Demote ? demoteCategory(b)
                                                  : deleteSelected(b);
        if (endedEarly)
            return;
        break;
    }
    case Search:
        c.editToolBar->hide();
        keepFocusOffCovered(c);
        break;
    }
    applyBoxFlags(b);
    tree.setFocus(Qt::OtherFocusReason);
    // The buttons that act at once have changed the tree or rebuilt it.
    if (index >= MoveUp && index <= Delete)
        selectAgain(b);
    else if (ownsSelection(b))
        tree.setSelectedIndex(b.state.savedSelection);
}

void cancelEdit(Browsing& b)
{
    if (!selectPersonal(b))
        return;
    emptyBoxes(b.controls, {7, 8, 9, 10, 11, 12});
    rebuildTree(b);
    showNoSelection(b);
}
