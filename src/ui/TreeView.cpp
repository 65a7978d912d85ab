#include "TreeView.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QToolTip>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// The items of a TreeView. Items are kept in the order they were made (their
// id) with their display-order index beside; a model index carries the id.
// Outside a build each addition is announced on its own; inside one, all
// changes are announced as one reset when it ends.
class TreeModel final : public QAbstractItemModel
{
public:
    struct Node
    {
        int parent = -1; // id, -1 at the top level
        int row = 0;     // among its parent's children
        int display = 0; // display-order index
        int itemData = 0;
        int children = -1; // into m_childLists, -1 while it has none
        qint16 picture = -1;
        qint16 selectedPicture = -1;
        bool expanded = false;
        bool ownText = false; // text in m_texts rather than m_bytes
        quint32 textOffset = 0;
        quint32 textLength = 0;
    };

    QVector<QIcon> pictures;
    TreeView::Decoder decoder = nullptr;
    int selectedId = -1;

    int count() const { return static_cast<int>(m_order.size()); }
    bool isBuilding() const { return m_building; }
    int idAt(int index) const { return index >= 0 && index < count() ? m_order[index] : -1; }
    const Node& node(int id) const { return m_nodes[id]; }
    Node& node(int id) { return m_nodes[id]; }

    void clear()
    {
        const bool announce = !m_building;
        if (announce)
            startBuild();
        m_nodes.clear();
        m_order.clear();
        m_top.clear();
        m_childLists.clear();
        m_bytes.clear();
        m_texts.clear();
        selectedId = -1;
        if (announce)
            endBuild();
    }

    // Appends under `parentId` (-1: the top level); returns the new index.
    int add(int parentId, std::string_view bytes, const QString* text, int picture,
            int selectedPicture, int itemData)
    {
        const int id = static_cast<int>(m_nodes.size());
        Node added;
        added.parent = parentId;
        added.itemData = itemData;
        added.picture = static_cast<qint16>(picture);
        added.selectedPicture = static_cast<qint16>(selectedPicture);
        if (text) {
            added.ownText = true;
            m_texts.insert(id, *text);
        } else {
            added.textOffset = static_cast<quint32>(m_bytes.size());
            added.textLength = static_cast<quint32>(bytes.size());
            m_bytes.append(bytes);
        }
        // Display position: after the last descendant of the parent.
        int position = count();
        if (parentId != -1) {
            int last = parentId;
            while (m_nodes[last].children != -1)
                last = m_childLists[m_nodes[last].children].back();
            position = m_nodes[last].display + 1;
            if (m_nodes[parentId].children == -1) {
                m_nodes[parentId].children = static_cast<int>(m_childLists.size());
                m_childLists.emplace_back();
            }
        }
        std::vector<int>& siblings =
            parentId == -1 ? m_top : m_childLists[m_nodes[parentId].children];
        added.row = static_cast<int>(siblings.size());
        if (!m_building)
            beginInsertRows(indexOfId(parentId), added.row, added.row);
        added.display = position;
        siblings.push_back(id);
        m_nodes.push_back(added);
        if (position == count()) {
            m_order.push_back(id);
        } else {
            m_order.insert(m_order.begin() + position, id);
            for (int i = position + 1; i < count(); ++i)
                m_nodes[m_order[i]].display = i;
        }
        if (!m_building)
            endInsertRows();
        return position;
    }

    QString text(int id) const
    {
        const Node& n = m_nodes[id];
        if (n.ownText)
            return m_texts.value(id);
        const std::string_view bytes(m_bytes.data() + n.textOffset, n.textLength);
        return decoder ? decoder(bytes)
                       : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    void setText(int id, const QString& text)
    {
        m_nodes[id].ownText = true;
        m_texts.insert(id, text);
        changed(id);
    }

    void changed(int id)
    {
        if (!m_building && id >= 0) {
            const QModelIndex at = indexOfId(id);
            emit dataChanged(at, at);
        }
    }

    QModelIndex indexOfId(int id) const
    {
        return id < 0 ? QModelIndex() : createIndex(m_nodes[id].row, 0, quintptr(id));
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
        const std::vector<int>* list = childrenOf(parent);
        if (column != 0 || !list || row < 0 || row >= static_cast<int>(list->size()))
            return {};
        return createIndex(row, 0, quintptr((*list)[row]));
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return {};
        return indexOfId(m_nodes[static_cast<int>(child.internalId())].parent);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        const std::vector<int>* list = childrenOf(parent);
        return list ? static_cast<int>(list->size()) : 0;
    }

    // Asked for every row whenever the view lays the tree out.
    bool hasChildren(const QModelIndex& parent) const override
    {
        const std::vector<int>* list = childrenOf(parent);
        return list && !list->empty();
    }

    int columnCount(const QModelIndex&) const override { return 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int id = static_cast<int>(index.internalId());
        if (role == Qt::DisplayRole)
            return text(id);
        if (role != Qt::DecorationRole)
            return {};
        const Node& n = m_nodes[id];
        const int picture = id == selectedId ? n.selectedPicture : n.picture;
        if (picture < 0 || picture >= pictures.size())
            return {};
        return pictures.at(picture);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // The view then lays a name out without asking whether it is expanded.
        const Node& n = m_nodes[static_cast<int>(index.internalId())];
        if (n.parent != -1 && n.children == -1)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    const std::vector<int>* childrenOf(const QModelIndex& parent) const
    {
        if (!parent.isValid())
            return &m_top;
        const Node& n = m_nodes[static_cast<int>(parent.internalId())];
        return n.children == -1 ? nullptr : &m_childLists[n.children];
    }

    std::vector<Node> m_nodes; // by id
    std::vector<int> m_order;  // ids in display order
    std::vector<int> m_top;    // ids of the top level, in order
    std::vector<std::vector<int>> m_childLists;
    std::string m_bytes;         // stored texts, back to back
    QHash<int, QString> m_texts; // texts given or set as QString
    bool m_building = false;

    friend class TreeView;
};

struct TreeView::Items
{
    std::vector<TreeModel::Node> nodes;
    std::vector<int> order;
    std::vector<int> top;
    std::vector<std::vector<int>> childLists;
    std::string bytes;
    QHash<int, QString> texts;
};

TreeView::TwoLevels::TwoLevels(int items, std::size_t textBytes)
    : m_items(std::make_shared<Items>())
{
    m_items->nodes.reserve(static_cast<std::size_t>(items));
    m_items->bytes.reserve(textBytes);
}

void TreeView::TwoLevels::addTop(std::string_view text, int picture, int selectedPicture,
                                 int itemData)
{
    m_lastTop = static_cast<int>(m_items->nodes.size());
    append(-1, static_cast<int>(m_items->top.size()), text, picture, selectedPicture, itemData);
    m_items->top.push_back(m_lastTop);
    m_rows = 0;
}

void TreeView::TwoLevels::addChild(std::string_view text, int picture, int selectedPicture,
                                   int itemData)
{
    if (m_lastTop != -1)
        append(m_lastTop, m_rows++, text, picture, selectedPicture, itemData);
}

void TreeView::TwoLevels::append(int parent, int row, std::string_view text, int picture,
                                 int selectedPicture, int itemData)
{
    const int id = static_cast<int>(m_items->nodes.size());
    TreeModel::Node& added = m_items->nodes.emplace_back();
    added.parent = parent;
    added.row = row;
    added.display = id;
    added.itemData = itemData;
    added.picture = static_cast<qint16>(picture);
    added.selectedPicture = static_cast<qint16>(selectedPicture);
    added.textOffset = static_cast<quint32>(m_items->bytes.size());
    added.textLength = static_cast<quint32>(text.size());
    m_items->bytes.append(text);
}

std::shared_ptr<TreeView::Items> TreeView::TwoLevels::take()
{
    // Made in display order, each item is its own id and place, and a
    // top-level item's children are the ids that follow it.
    Items& items = *m_items;
    const int count = static_cast<int>(items.nodes.size());
    items.order.resize(static_cast<std::size_t>(count));
    std::iota(items.order.begin(), items.order.end(), 0);
    for (std::size_t k = 0; k < items.top.size(); ++k) {
        const int top = items.top[k];
        const int end = k + 1 < items.top.size() ? items.top[k + 1] : count;
        if (end == top + 1)
            continue;
        items.nodes[static_cast<std::size_t>(top)].children =
            static_cast<int>(items.childLists.size());
        std::vector<int>& children = items.childLists.emplace_back(end - top - 1);
        std::iota(children.begin(), children.end(), top + 1);
    }
    m_lastTop = -1;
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
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        m_model->node(static_cast<int>(index.internalId())).expanded = true;
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        m_model->node(static_cast<int>(index.internalId())).expanded = false;
    });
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
    auto items = std::make_shared<Items>(Items{std::move(m.m_nodes), std::move(m.m_order),
                                               std::move(m.m_top), std::move(m.m_childLists),
                                               std::move(m.m_bytes), std::move(m.m_texts)});
    m.clear();
    return items;
}

void TreeView::putItems(std::shared_ptr<Items> items)
{
    const Build build(*this);
    TreeModel& m = *m_model;
    m.clear();
    m.m_nodes = std::move(items->nodes);
    m.m_order = std::move(items->order);
    m.m_top = std::move(items->top);
    m.m_childLists = std::move(items->childLists);
    m.m_bytes = std::move(items->bytes);
    m.m_texts = std::move(items->texts);
    for (TreeModel::Node& node : m.m_nodes)
        node.expanded = node.parent == -1;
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
    if (parent != -1 && m_model->idAt(parent) == -1)
        return -1;
    return m_model->add(m_model->idAt(parent), bytes, text, picture, selectedPicture, itemData);
}

int TreeView::count() const
{
    return m_model->count();
}

QString TreeView::text(int index) const
{
    const int id = m_model->idAt(index);
    return id == -1 ? QString() : m_model->text(id);
}

void TreeView::setText(int index, const QString& text)
{
    const int id = m_model->idAt(index);
    if (id != -1)
        m_model->setText(id, text);
}

int TreeView::itemData(int index) const
{
    const int id = m_model->idAt(index);
    return id == -1 ? 0 : m_model->node(id).itemData;
}

int TreeView::parent(int index) const
{
    const int id = m_model->idAt(index);
    if (id == -1 || m_model->node(id).parent == -1)
        return -1;
    return m_model->node(m_model->node(id).parent).display;
}

void TreeView::expand(int index)
{
    const int id = m_model->idAt(index);
    if (id == -1)
        return;
    m_model->node(id).expanded = true;
    if (!m_model->isBuilding())
        QTreeView::expand(m_model->indexOfId(id));
}

bool TreeView::isExpanded(int index) const
{
    const int id = m_model->idAt(index);
    return id != -1 && m_model->node(id).expanded;
}

int TreeView::selectedIndex() const
{
    return m_model->selectedId == -1 ? -1 : m_model->node(m_model->selectedId).display;
}

void TreeView::setSelectedIndex(int index)
{
    if (index == -1) {
        clearSelection();
        return;
    }
    const int id = m_model->idAt(index);
    if (id == -1)
        return;
    const QModelIndex at = m_model->indexOfId(id);
    setCurrentIndex(at);
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

QModelIndex TreeView::modelIndex(int index) const
{
    return m_model->indexOfId(m_model->idAt(index));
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
    for (int index = 0; index < m_model->count(); ++index) {
        const int id = m_model->idAt(index);
        if (m_model->node(id).expanded)
            QTreeView::expand(m_model->indexOfId(id));
    }
    if (m_model->selectedId != -1) {
        const QModelIndex at = m_model->indexOfId(m_model->selectedId);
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
    const int selected = rows.isEmpty() ? -1 : static_cast<int>(rows.first().internalId());
    if (selected == m_model->selectedId)
        return;
    const int previous = m_model->selectedId;
    m_model->selectedId = selected;
    // The selected picture follows the selection.
    m_model->changed(previous);
    m_model->changed(selected);
    if (!m_quiet)
        emit selectionChanged();
}

} // namespace ui
