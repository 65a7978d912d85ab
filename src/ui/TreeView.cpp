#include "TreeView.h"

#include <QHelpEvent>
#include <QScopedValueRollback>
#include <QToolTip>

namespace ui {

namespace {

constexpr int kItemType = QTreeWidgetItem::UserType + 1;

// An item that keeps its display-order index and picks its picture when asked,
// so that filling the tree never touches icons.
class Item final : public QTreeWidgetItem
{
public:
    template <typename Parent>
    Item(Parent* parent, const QString& text, const QVector<QIcon>* pictures, int picture,
         int selectedPicture, int itemData)
        : QTreeWidgetItem(parent, QStringList{text}, kItemType), m_pictures(pictures),
          m_picture(picture), m_selectedPicture(selectedPicture), m_itemData(itemData)
    {
    }

    QVariant data(int column, int role) const override
    {
        if (role != Qt::DecorationRole || column != 0)
            return QTreeWidgetItem::data(column, role);
        const int picture = isSelected() ? m_selectedPicture : m_picture;
        if (picture < 0 || picture >= m_pictures->size())
            return {};
        return m_pictures->at(picture);
    }

    int m_index = 0;
    const QVector<QIcon>* m_pictures = nullptr;
    int m_picture = -1;
    int m_selectedPicture = -1;
    int m_itemData = 0;
};

Item* asItem(QTreeWidgetItem* item)
{
    return item && item->type() == kItemType ? static_cast<Item*>(item) : nullptr;
}

const Item* asItem(const QTreeWidgetItem* item)
{
    return item && item->type() == kItemType ? static_cast<const Item*>(item) : nullptr;
}

} // namespace

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text beside a 16 px picture; this spares the view
    // from measuring each row of a large tree.
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &TreeView::onItemSelectionChanged);
}

void TreeView::setPictures(const QVector<QIcon>& pictures)
{
    m_pictures = pictures;
    viewport()->update();
}

void TreeView::removeAll()
{
    const QScopedValueRollback quiet(m_quiet, true);
    clear();
    m_items.clear();
    // New items may be allocated where the old selected one was.
    m_selectedItem = nullptr;
}

int TreeView::addItem(int parent, const QString& text, int picture, int selectedPicture,
                      int itemData)
{
    QTreeWidgetItem* parentItem = nullptr;
    int position = m_items.size();
    if (parent != -1) {
        parentItem = itemAt(parent);
        if (!parentItem)
            return -1;
        QTreeWidgetItem* last = parentItem;
        while (last->childCount() > 0)
            last = last->child(last->childCount() - 1);
        position = indexOf(last) + 1;
    }

    const QScopedValueRollback quiet(m_quiet, true);
    Item* item = parentItem
                     ? new Item(parentItem, text, &m_pictures, picture, selectedPicture, itemData)
                     : new Item(this, text, &m_pictures, picture, selectedPicture, itemData);
    item->m_index = position;
    if (position == m_items.size()) {
        m_items.append(item);
    } else {
        m_items.insert(position, item);
        for (int i = position + 1; i < m_items.size(); ++i)
            asItem(m_items[i])->m_index = i;
    }
    return position;
}

int TreeView::count() const
{
    return m_items.size();
}

QString TreeView::text(int index) const
{
    const QTreeWidgetItem* item = itemAt(index);
    return item ? item->text(0) : QString();
}

void TreeView::setText(int index, const QString& text)
{
    if (QTreeWidgetItem* item = itemAt(index))
        item->setText(0, text);
}

int TreeView::itemData(int index) const
{
    const Item* item = asItem(itemAt(index));
    return item ? item->m_itemData : 0;
}

int TreeView::parent(int index) const
{
    const QTreeWidgetItem* item = itemAt(index);
    return item ? indexOf(item->parent()) : -1;
}

void TreeView::expand(int index)
{
    if (QTreeWidgetItem* item = itemAt(index))
        item->setExpanded(true);
}

bool TreeView::isExpanded(int index) const
{
    const QTreeWidgetItem* item = itemAt(index);
    return item && item->isExpanded();
}

int TreeView::selectedIndex() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? -1 : indexOf(items.first());
}

void TreeView::setSelectedIndex(int index)
{
    if (index == -1) {
        clearSelection();
        return;
    }
    QTreeWidgetItem* item = itemAt(index);
    if (!item)
        return;
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item);
}

QItemSelectionModel::SelectionFlags TreeView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    const auto flags = QTreeWidget::selectionCommand(index, event);
    if (event &&
        (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle |
                  QItemSelectionModel::Clear)) &&
        !(flags & QItemSelectionModel::Select))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

bool TreeView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect place = visualRect(index);
    // Cut off when the item needs more room than its row shows of it.
    const int shown = std::min(place.right() + 1, viewport()->width()) - place.left();
    if (index.isValid() && sizeHintForIndex(index).width() > shown) {
        QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), viewport(),
                           place);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

QTreeWidgetItem* TreeView::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

int TreeView::indexOf(const QTreeWidgetItem* item) const
{
    const Item* ours = asItem(item);
    return ours ? ours->m_index : -1;
}

void TreeView::onItemSelectionChanged()
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    QTreeWidgetItem* selected = items.isEmpty() ? nullptr : items.first();
    if (selected == m_selectedItem)
        return;
    m_selectedItem = selected;
    if (!m_quiet)
        emit selectionChanged();
}

} // namespace ui
