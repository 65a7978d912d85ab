#include "EditCommands.h"

#include "Boxes.h"
#include "EditButtons.h"
#include "EditSession.h"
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

// What 保存 will do, after the panel's own caption.
QString sessionStatus(int mode, const QString& item)
{
    switch (mode) {
    case Append:
        return QStringLiteral("正在添加新条目");
    case Edit:
        return QStringLiteral("正在编辑“%1”").arg(item);
    case InsertBefore:
        return QStringLiteral("正在“%1”之前插入").arg(item);
    default:
        return QStringLiteral("正在“%1”之后插入").arg(item);
    }
}

} // namespace

void onEditToolbarClick(Browsing& b, int index)
{
    if (index < Append || index > Search || !selectPersonal(b))
        return;
    const MainControls& c = b.controls;
    ui::TreeView& tree = *c.tree;
    // The item selected last is selected again first (after 取消 nothing is),
    // so that what the boxes are prepared from is what the tree shows.
    if (tree.selectedIndex() == -1 && ownsSelection(b))
        tree.setSelectedIndex(b.state.savedSelection);
    if (index != Append && index != Search && tree.selectedIndex() == -1) {
        refuse(b, QStringLiteral("请先在目录中选择一个条目！"), QStringLiteral("错误！"));
        return;
    }
    // Only 添加, 编辑, 前插 and 后插 open a session; any click ends the one open.
    endEditSession(b);

    b.state.editMode = index;
    const QString item = tree.selectedIndex() == -1 ? QString() : tree.text(tree.selectedIndex());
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
        // Next to a name the new entry takes its category. Next to a category
        // item the box is empty and takes the category the user types, as
        // nothing could be typed into it before the click.
        b.state.categoryBoxDisabled = tree.parent(tree.selectedIndex()) != -1;
        emptyBoxes(c, {7, 9, 10, 11, 12});
        break;
    case MoveUp:
    case MoveDown:
        moveEntry(b, index == MoveUp ? -1 : 1);
        break;
    case Promote:
    case Demote:
    case Delete: {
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
    if (index <= InsertAfter)
        beginEditSession(b, sessionStatus(index, item));
    tree.setFocus(Qt::OtherFocusReason);
    // The buttons that act at once have changed the tree or rebuilt it.
    if (index >= MoveUp && index <= Delete)
        selectAgain(b);
}

void cancelEdit(Browsing& b)
{
    if (!selectPersonal(b))
        return;
    emptyBoxes(b.controls, {7, 8, 9, 10, 11, 12});
    rebuildTree(b);
    showNoSelection(b);
}
