#include "TreeView.h"

#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// The items of a TreeView, kept in display order: each top-level item is
// followed by its children. A model index of a top-level item carries 0, of a
// child 1 + its parent's place among the top-level items, so that indices stay
// valid while children are added to earlier items (top-level items are only
// ever appended). The view then asks nothing of a child's data to lay it out.
// Outside a build each addition is announced on its own; inside one, all
// changes are announced as one reset when it ends.
class TreeModel final : public QAbstractItemModel
{
public:
    struct Item
    {
        // Stored bytes at m_bytes[textOffset, + textLength), or, when ownText,
        // m_texts[textOffset].
        quint32 textOffset = 0;
        quint32 textLength = 0;
        int itemData = 0;
        qint8 picture = -1;
        qint8 selectedPicture = -1;
        bool ownText = false;
    };

    QVector<QIcon> pictures;
    TreeView::Decoder decoder = nullptr;
    int selected = -1; // display index

    // Pictures are looked up in a short list; any other number shows none.
    static qint8 smallPicture(int picture)
    {
        return picture >= 0 && picture <= 127 ? static_cast<qint8>(picture) : qint8(-1);
    }

    int count() const { return static_cast<int>(m_items.size()); }
    bool isBuilding() const { return m_building; }
    bool isItem(int index) const { return index >= 0 && index < count(); }
    const Item& item(int index) const { return m_items[static_cast<std::size_t>(index)]; }

    // The place among the top-level items of the item at `index` or of its parent.
    int topOf(int index) const
    {
        return static_cast<int>(std::upper_bound(m_tops.begin(), m_tops.end(), index) -
                                m_tops.begin()) -
               1;
    }
    int topIndex(int top) const { return m_tops[static_cast<std::size_t>(top)]; }
    bool isTop(int index) const { return isItem(index) && topIndex(topOf(index)) == index; }
    int childCount(int top) const
    {
        const int next = top + 1 < static_cast<int>(m_tops.size()) ? topIndex(top + 1) : count();
        return next - topIndex(top) - 1;
    }
    bool isExpandedTop(int top) const { return m_expanded[static_cast<std::size_t>(top)] != 0; }
    void setExpandedTop(int top, bool expanded)
    {
        m_expanded[static_cast<std::size_t>(top)] = expanded ? 1 : 0;
    }

    void clear()
    {
        const bool announce = !m_building;
        if (announce)
            startBuild();
        m_items.clear();
        m_tops.clear();
        m_expanded.clear();
        m_bytes.clear();
        m_texts.clear();
        selected = -1;
        if (announce)
            endBuild();
    }

    // Appends at the end of top-level item `top`'s children, or of the top
    // level for -1; returns the new index.
    int add(int top, std::string_view bytes, const QString* text, int picture, int selectedPicture,
            int itemData)
    {
        Item added;
        added.itemData = itemData;
        added.picture = smallPicture(picture);
        added.selectedPicture = smallPicture(selectedPicture);
        if (text) {
            added.ownText = true;
            added.textOffset = static_cast<quint32>(m_texts.size());
            m_texts.push_back(*text);
        } else {
            added.textOffset = static_cast<quint32>(m_bytes.size());
            added.textLength = static_cast<quint32>(bytes.size());
            m_bytes.append(bytes);
        }
        const int position =
            top == -1 || top + 1 == static_cast<int>(m_tops.size()) ? count() : topIndex(top + 1);
        const int row = top == -1 ? static_cast<int>(m_tops.size()) : childCount(top);
        if (!m_building)
            beginInsertRows(top == -1 ? QModelIndex() : indexOf(topIndex(top)), row, row);
        m_items.insert(m_items.begin() + position, added);
        if (top == -1) {
            m_tops.push_back(position);
            m_expanded.push_back(0);
        } else {
            for (std::size_t k = static_cast<std::size_t>(top) + 1; k < m_tops.size(); ++k)
                ++m_tops[k];
            if (selected >= position)
                ++selected;
        }
        if (!m_building)
            endInsertRows();
        return position;
    }

    QString text(int index) const
    {
        const Item& n = item(index);
        if (n.ownText)
            return m_texts[n.textOffset];
        const std::string_view bytes(m_bytes.data() + n.textOffset, n.textLength);
        return decoder ? decoder(bytes)
                       : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    void setText(int index, const QString& text)
    {
        Item& n = m_items[static_cast<std::size_t>(index)];
        if (n.ownText) {
            m_texts[n.textOffset] = text;
        } else {
            n.ownText = true;
            n.textOffset = static_cast<quint32>(m_texts.size());
            m_texts.push_back(text);
        }
        changed(index);
    }

    void changed(int index)
    {
        if (!m_building && index >= 0) {
            const QModelIndex at = indexOf(index);
            emit dataChanged(at, at);
        }
    }

    // Invalid for an index that is not an item's.
    QModelIndex indexOf(int index) const
    {
        if (!isItem(index))
            return {};
        const int top = topOf(index);
        const int first = topIndex(top);
        return first == index ? createIndex(top, 0, quintptr(0))
                              : createIndex(index - first - 1, 0, quintptr(top + 1));
    }

    // The display index of a model index of this model.
    int displayOf(const QModelIndex& at) const
    {
        const auto parent = static_cast<int>(at.internalId());
        return parent == 0 ? topIndex(at.row()) : topIndex(parent - 1) + 1 + at.row();
    }

    // Changes between the two are announced as one reset.
    void startBuild()
    {
        m_building = true;
        beginResetModel();
    }

    void endBuild()
    {
        m_building = false;
        endResetModel();
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        if (column != 0 || row < 0)
            return {};
        if (!parent.isValid())
            return row < static_cast<int>(m_tops.size()) ? createIndex(row, 0, quintptr(0))
                                                         : QModelIndex();
        const int top = parent.row();
        if (parent.internalId() != 0 || top >= static_cast<int>(m_tops.size()) ||
            row >= childCount(top))
            return {};
        return createIndex(row, 0, quintptr(top + 1));
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        return createIndex(static_cast<int>(child.internalId()) - 1, 0, quintptr(0));
    }

    int rowCount(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return static_cast<int>(m_tops.size());
        if (parent.internalId() != 0 || parent.row() >= static_cast<int>(m_tops.size()))
            return 0;
        return childCount(parent.row());
    }

    // Asked for every row whenever the view lays the tree out.
    bool hasChildren(const QModelIndex& parent) const override { return rowCount(parent) > 0; }

    int columnCount(const QModelIndex&) const override { return 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int at = displayOf(index);
        if (role == Qt::DisplayRole)
            return text(at);
        if (role != Qt::DecorationRole)
            return {};
        const Item& n = item(at);
        const int picture = at == selected ? n.selectedPicture : n.picture;
        if (picture < 0 || picture >= pictures.size())
            return {};
        return pictures.at(picture);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // The view then lays a child out without asking whether it is expanded.
        if (index.internalId() != 0)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    std::vector<Item> m_items;    // in display order
    std::vector<int> m_tops;      // display indices of the top-level items
    std::vector<char> m_expanded; // by top-level place
    std::string m_bytes;          // stored texts, back to back
    std::vector<QString> m_texts; // texts given or set as QString
    bool m_building = false;

    friend class TreeView;
};

struct TreeView::Items
{
    std::vector<TreeModel::Item> items;
    std::vector<int> tops;
    std::string bytes;
    std::vector<QString> texts;
};

TreeView::TwoLevels::TwoLevels(int items, std::size_t textBytes)
    : m_items(std::make_shared<Items>())
{
    m_items->items.reserve(static_cast<std::size_t>(items));
    m_items->bytes.reserve(textBytes);
}

void TreeView::TwoLevels::addTop(std::string_view text, int picture, int selectedPicture,
                                 int itemData)
{
    m_items->tops.push_back(static_cast<int>(m_items->items.size()));
    append(text, picture, selectedPicture, itemData);
}

void TreeView::TwoLevels::addChild(std::string_view text, int picture, int selectedPicture,
                                   int itemData)
{
    if (!m_items->tops.empty())
        append(text, picture, selectedPicture, itemData);
}

void TreeView::TwoLevels::append(std::string_view text, int picture, int selectedPicture,
                                 int itemData)
{
    TreeModel::Item& added = m_items->items.emplace_back();
    added.itemData = itemData;
    added.picture = TreeModel::smallPicture(picture);
    added.selectedPicture = TreeModel::smallPicture(selectedPicture);
    added.textOffset = static_cast<quint32>(m_items->bytes.size());
    added.textLength = static_cast<quint32>(text.size());
    m_items->bytes.append(text);
}

std::shared_ptr<TreeView::Items> TreeView::TwoLevels::take()
{
    return std::exchange(m_items, std::make_shared<Items>());
}

TreeView::TreeView(QWidget* parent) : QTreeView(parent), m_model(std::make_unique<TreeModel>())
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is one line of text beside a 16 px picture; this spares the view
    // from measuring each row of a large tree.
    setUniformRowHeights(true);
    setModel(m_model.get());
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TreeView::onSelectionChanged);
    // Only top-level items open and close.
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { m_model->setExpandedTop(index.row(), true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { m_model->setExpandedTop(index.row(), false); });
}

TreeView::~TreeView()
{
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void TreeView::setPictures(const QVector<QIcon>& pictures)
{
    m_model->pictures = pictures;
    viewport()->update();
}

void TreeView::setDecoder(Decoder decoder)
{
    m_model->decoder = decoder;
    viewport()->update();
}

void TreeView::removeAll()
{
    // The model clears inside a reset, during which selection changes are not reported.
    m_model->clear();
}

std::shared_ptr<TreeView::Items> TreeView::takeItems()
{
    const Build build(*this);
    TreeModel& m = *m_model;
    auto items = std::make_shared<Items>(Items{std::move(m.m_items), std::move(m.m_tops),
                                               std::move(m.m_bytes), std::move(m.m_texts)});
    m.clear();
    return items;
}

void TreeView::putItems(std::shared_ptr<Items> items)
{
    const Build build(*this);
    TreeModel& m = *m_model;
    m.clear();
    m.m_items = std::move(items->items);
    m.m_tops = std::move(items->tops);
    m.m_bytes = std::move(items->bytes);
    m.m_texts = std::move(items->texts);
    m.m_expanded.assign(m.m_tops.size(), 1);
}

int TreeView::addItem(int parent, const QString& text, int picture, int selectedPicture,
                      int itemData)
{
    return add(parent, {}, &text, picture, selectedPicture, itemData);
}

int TreeView::addStoredItem(int parent, std::string_view text, int picture, int selectedPicture,
                            int itemData)
{
    return add(parent, text, nullptr, picture, selectedPicture, itemData);
}

int TreeView::add(int parent, std::string_view bytes, const QString* text, int picture,
                  int selectedPicture, int itemData)
{
    if (parent != -1 && !m_model->isTop(parent))
        return -1;
    return m_model->add(parent == -1 ? -1 : m_model->topOf(parent), bytes, text, picture,
                        selectedPicture, itemData);
}

int TreeView::count() const
{
    return m_model->count();
}

QString TreeView::text(int index) const
{
    return m_model->isItem(index) ? m_model->text(index) : QString();
}

void TreeView::setText(int index, const QString& text)
{
    if (m_model->isItem(index))
        m_model->setText(index, text);
}

int TreeView::itemData(int index) const
{
    return m_model->isItem(index) ? m_model->item(index).itemData : 0;
}

int TreeView::parent(int index) const
{
    if (!m_model->isItem(index))
        return -1;
    const int top = m_model->topIndex(m_model->topOf(index));
    return top == index ? -1 : top;
}

void TreeView::expand(int index)
{
    if (!m_model->isTop(index))
        return;
    m_model->setExpandedTop(m_model->topOf(index), true);
    if (!m_model->isBuilding())
        QTreeView::expand(m_model->indexOf(index));
}

bool TreeView::isExpanded(int index) const
{
    return m_model->isTop(index) && m_model->isExpandedTop(m_model->topOf(index));
}

int TreeView::selectedIndex() const
{
    return m_model->selected;
}

void TreeView::setSelectedIndex(int index)
{
    if (index == -1) {
        clearSelection();
        return;
    }
    if (!m_model->isItem(index))
        return;
    const QModelIndex at = m_model->indexOf(index);
    setCurrentIndex(at);
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

QModelIndex TreeView::modelIndex(int index) const
{
    return m_model->indexOf(index);
}

TreeView::Build::Build(TreeView& tree) : m_tree(tree)
{
    if (m_tree.m_builds++ == 0)
        m_tree.m_model->startBuild();
}

TreeView::Build::~Build()
{
    if (--m_tree.m_builds == 0)
        m_tree.endBuild();
}

void TreeView::endBuild()
{
    const QScopedValueRollback quiet(m_quiet, true);
    m_model->endBuild();
    // The reset forgot what was open and selected: give it back, quietly.
    const int tops = m_model->rowCount({});
    for (int top = 0; top < tops; ++top) {
        if (m_model->isExpandedTop(top))
            QTreeView::expand(m_model->index(top, 0, {}));
    }
    if (m_model->selected != -1) {
        const QModelIndex at = m_model->indexOf(m_model->selected);
        setCurrentIndex(at);
        selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    }
}

QItemSelectionModel::SelectionFlags TreeView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    const auto flags = QTreeView::selectionCommand(index, event);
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
        return QTreeView::viewportEvent(event);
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

bool TreeView::event(QEvent* event)
{
    const bool handled = QTreeView::event(event);
    // The view's own paint event draws its frame; the items are painted on the viewport.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Highlight));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    return handled;
}

void TreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    update();
}

void TreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    update();
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers().testFlag(Qt::AltModifier) &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void TreeView::onSelectionChanged()
{
    // A reset clears the view's selection; endBuild() gives it back.
    if (m_model->isBuilding())
        return;
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    const int selected = rows.isEmpty() ? -1 : m_model->displayOf(rows.first());
    if (selected == m_model->selected)
        return;
    const int previous = m_model->selected;
    m_model->selected = selected;
    // The selected picture follows the selection.
    m_model->changed(previous);
    m_model->changed(selected);
    if (!m_quiet)
        emit selectionChanged();
}

} // namespace ui
