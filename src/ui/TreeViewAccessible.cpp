/*
 * Shows a TreeView to assistive tools as a flat list of its shown rows. Qt calls the installed
 * factory with an object's class name and gets an AccessibleTree, which makes an
 * AccessibleTreeItem for a row when one is first asked for. The tree goes from row to item to
 * model index. An item goes back from its persistent index to a row at each question, so it
 * follows categories that open and close without being told.
 */
#include "TreeViewAccessible.h"

#include "TreeView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace ui {
namespace {

// One item of the tree, known by its model index: after the tree is rebuilt
// the index is gone and the item reports itself invalid.
class AccessibleTreeItem final : public QAccessibleInterface
{
public:
    AccessibleTreeItem(TreeView* tree, const QModelIndex& index) : m_tree(tree), m_index(index) {}

    // The tree compares this with the live index to tell whether a kept interface still fits; once
    // the tree is rebuilt the two no longer match.
    const QPersistentModelIndex& index() const { return m_index; }

    // Its row, or -1 when it is not shown.
    int row() const { return m_tree ? m_tree->rowOf(m_tree->itemOf(m_index)) : -1; }

    // A child in a closed category has row -1, so it is invalid until the category opens again.
    bool isValid() const override { return row() >= 0; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_tree ? m_tree->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        // Qt keeps one interface per object, so this is the very AccessibleTree that
        // indexOfChild() compares with.
        return m_tree ? QAccessible::queryAccessibleInterface(m_tree.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_index.data().toString() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect place = m_tree->visualRect(m_index);
        return {m_tree->viewport()->mapToGlobal(place.topLeft()), place.size()};
    }

    QAccessible::Role role() const override { return QAccessible::TreeItem; }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QRect place = m_tree->visualRect(m_index);
        // A row scrolled out of view stays valid and is only marked as not visible.
        state.invisible = !m_tree->viewport()->rect().intersects(place);
        state.offscreen = state.invisible;
        state.selectable = true;
        state.focusable = true;
        state.selected = m_tree->selectionModel()->isSelected(m_index);
        state.focused = m_tree->hasFocus() && m_tree->currentIndex() == QModelIndex(m_index);
        // A category without children is reported as neither open nor closed.
        if (!m_index.parent().isValid() && m_tree->model()->rowCount(m_index) > 0) {
            state.expandable = true;
            state.expanded = m_tree->isExpanded(m_tree->itemOf(m_index));
            state.collapsed = !state.expanded;
        }
        return state;
    }

private:
    // Becomes null when the tree is destroyed, so an item still held then reports itself invalid.
    QPointer<TreeView> m_tree;
    QPersistentModelIndex m_index;
};

// The tree itself: its children are its shown rows, top to bottom.
class AccessibleTree final : public QAccessibleWidget
{
public:
    explicit AccessibleTree(TreeView* tree) : QAccessibleWidget(tree, QAccessible::Tree) {}

    ~AccessibleTree() override
    {
        // The items have no QObject whose end would remove them from Qt's cache, so they are
        // deleted here by id.
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return tree()->rowCount(); }

    QAccessibleInterface* child(int row) const override
    {
        // Interfaces are kept by item, not by row. With item 0 closed over children 1 to 3, row 1
        // is item 4; once it opens, item 4 is in row 4 and keeps its interface.
        const int item = tree()->itemAt(row);
        if (item < 0)
            return nullptr;
        const QModelIndex index = tree()->modelIndex(item);
        // An interface once made for an index is handed out again while the
        // index lives; one made before a rebuild is replaced.
        const auto known = m_items.constFind(item);
        if (known != m_items.cend()) {
            auto* made = static_cast<AccessibleTreeItem*>(QAccessible::accessibleInterface(*known));
            if (made && made->index() == index)
                return made;
            QAccessible::deleteAccessibleInterface(*known);
        }
        auto* made = new AccessibleTreeItem(tree(), index);
        m_items.insert(item, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // The role and the parent together show that the child is one of this tree's items, which
        // the cast below depends on.
        if (!child || child->role() != QAccessible::TreeItem || child->parent() != this)
            return -1;
        return static_cast<const AccessibleTreeItem*>(child)->row();
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint at = tree()->viewport()->mapFromGlobal(QPoint(x, y));
        const int row = tree()->rowOf(tree()->itemOf(tree()->indexAt(at)));
        return row >= 0 ? child(row) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = tree()->currentIndex();
        if (!current.isValid() || !tree()->hasFocus())
            return nullptr;
        // A current item inside a closed category has no row, so no child is reported as focused.
        const int row = tree()->rowOf(tree()->itemOf(current));
        return row >= 0 ? child(row) : nullptr;
    }

private:
    TreeView* tree() const { return static_cast<TreeView*>(widget()); }

    mutable QHash<int, QAccessible::Id> m_items; // by item index
};

QAccessibleInterface* treeViewFactory(const QString& className, QObject* object)
{
    // The name check makes the cast to TreeView right. Null for anything else lets Qt try its
    // other factories.
    if (className == QLatin1String("ui::TreeView") && object && object->isWidgetType())
        return new AccessibleTree(static_cast<TreeView*>(object));
    return nullptr;
}

} // namespace

void installTreeViewAccessible()
{
    // A local static is initialised only on the first call, so the factory is registered once.
    static const bool installed = [] {
        QAccessible::installFactory(&treeViewFactory);
        return true;
    }();
    (void)installed;
}

} // namespace ui
