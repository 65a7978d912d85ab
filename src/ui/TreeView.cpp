/*
 * Shows a two-level tree in an item view that lays out and paints its own rows. TreeModel keeps
 * the items flat in display order, and callers name an item by that display index, which moves on
 * when a child is added before it. The view turns visible rows into display indices and back
 * through m_rowsBefore, which countRows() rebuilds when items or expansion change. A Build gathers
 * changes into one model reset and gives the selection back afterwards. TwoLevels prepares
 * contents apart from a view, and putItems() moves such contents in whole.
 */
#include "TreeView.h"

#include "TreeViewAccessible.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// The items of a TreeView, kept in display order: each top-level item is
// followed by its children. A model index of a top-level item carries 0, of a
// child 1 + its parent's place among the top-level items, so that indices stay
// valid while children are added to earlier items (top-level items are only
// ever appended).
// Outside a build each addition is announced on its own; inside one, all
// changes are announced as one reset when it ends.
class TreeModel final : public QAbstractItemModel
{
public:
    // Where an item's text is: stored bytes at [textOffset, + textLength) of
    // m_bytes or of m_shared, or the QString m_texts[textOffset].
    enum Source : quint32
    {
        Bytes,
        Shared,
        Own
    };
    // The highest value of the four-bit picture fields, so pictures 0 to 14 can be kept. In a list
    // of at most 15 pictures it lies past the end, and data() then returns no picture.
    static constexpr quint32 noPicture = 15;
    // The most that the 22 bits of textLength hold: 4194303 bytes.
    static constexpr quint32 longestText = (1u << 22) - 1;
    // Twelve bytes: a large catalogue's tree has one for each entry, and each
    // page of them is memory touched for the first time when it is built.
    struct Item
    {
        quint32 textOffset = 0;
        // Counts bytes, not characters. An Own item does not use it, and setText() leaves the old
        // value standing.
        quint32 textLength : 22 = 0;
        quint32 source : 2 = Bytes;
        quint32 picture : 4 = noPicture;
        quint32 selectedPicture : 4 = noPicture;
        int itemData = 0;
    };
    // The bit fields fill one 32-bit word exactly, 22 + 2 + 4 + 4, between two other words of four
    // bytes. One more bit would start a fourth word and fail here.
    static_assert(sizeof(Item) == 12);

    QVector<QIcon> pictures;
    // Turns stored bytes into text each time they are read; without one they are read as Latin-1.
    TreeView::Decoder decoder = nullptr;
    // Held here as well as in the selection model, because data() picks the picture by it and a
    // reset empties the selection model. -1 means none, and add() moves it along with its item.
    int selected = -1; // display index

    // Pictures are looked up in a short list; any other number shows none.
    static quint32 smallPicture(int picture)
    {
        // The range must be checked before the value goes into four bits: 20 would be cut to 4 and
        // show the wrong picture, while here it becomes 15, as -1 does.
        return picture >= 0 && picture < static_cast<int>(noPicture) ? static_cast<quint32>(picture)
                                                                     : noPicture;
    }
    // A stored text longer than a row could ever show is kept cut.
    static quint32 storedLength(std::size_t length)
    {
        // Limits only the recorded length. The caller still appends all the bytes, so the next
        // text's offset is not affected.
        return static_cast<quint32>(std::min<std::size_t>(length, longestText));
    }

    int count() const { return static_cast<int>(m_items.size()); }
    bool isBuilding() const { return m_building; }
    bool isItem(int index) const { return index >= 0 && index < count(); }
    // Does not check the range; callers establish with isItem() or an index of this model that the
    // item exists.
    const Item& item(int index) const { return m_items[static_cast<std::size_t>(index)]; }

    // The place among the top-level items of the item at `index` or of its parent.
    int topOf(int index) const
    {
        // Finds the last top-level item at or before `index`. With tops at 0, 3 and 5, index 4
        // gives upper_bound place 2, less 1 is 1, the item at 3; index 3 itself also gives 1. A
        // negative index gives -1, which must not be passed on to topIndex().
        return static_cast<int>(std::upper_bound(m_tops.begin(), m_tops.end(), index) -
                                m_tops.begin()) -
               1;
    }
    int topIndex(int top) const { return m_tops[static_cast<std::size_t>(top)]; }
    // The range check has to come first, since topOf() has no usable answer for a negative index.
    bool isTop(int index) const { return isItem(index) && topIndex(topOf(index)) == index; }
    int childCount(int top) const
    {
        // Children fill the gap up to the next top-level item, or up to the end for the last one.
        // With tops at 0 and 3 and five items, the first has 3 - 0 - 1 = 2 children and the second
        // 5 - 3 - 1 = 1.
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
        // Read before startBuild() sets the flag. Inside a build the reset is already open, so
        // clearing must neither open a second one nor close the caller's.
        const bool announce = !m_building;
        if (announce)
            startBuild();
        m_items.clear();
        m_tops.clear();
        m_expanded.clear();
        m_bytes.clear();
        m_shared.reset();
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
        // A given QString wins and `bytes` is ignored; otherwise the bytes are copied undecoded.
        if (text) {
            added.source = Own;
            added.textOffset = static_cast<quint32>(m_texts.size());
            m_texts.push_back(*text);
        } else {
            added.textOffset = static_cast<quint32>(m_bytes.size());
            added.textLength = storedLength(bytes.size());
            m_bytes.append(bytes);
        }
        // A child goes just before the next top-level item. With tops at 0 and 3, a child added to
        // the first lands at 3, the second top moves to 4, and a selection at 3 or later moves on
        // by one. Adding under the last top-level item shifts nothing.
        const int position =
            top == -1 || top + 1 == static_cast<int>(m_tops.size()) ? count() : topIndex(top + 1);
        // Worked out before the insertion, because beginInsertRows() has to name the new row while
        // the model still has its old shape.
        const int row = top == -1 ? static_cast<int>(m_tops.size()) : childCount(top);
        if (!m_building)
            beginInsertRows(top == -1 ? QModelIndex() : indexOf(topIndex(top)), row, row);
        m_items.insert(m_items.begin() + position, added);
        if (top == -1) {
            m_tops.push_back(position);
            // A new top-level item starts closed, unlike those brought in by putItems(). There
            // must be one flag for each entry of m_tops.
            m_expanded.push_back(0);
        } else {
            for (std::size_t k = static_cast<std::size_t>(top) + 1; k < m_tops.size(); ++k)
                ++m_tops[k];
            // Keeps the selection on the same item rather than on the same number. A new top-level
            // item goes to the end and so needs no such step.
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
        if (n.source == Own)
            return m_texts[n.textOffset];
        // The start of the string is taken afresh on each call, so an offset stays right even when
        // the string has grown and moved its buffer.
        const std::string& stored = n.source == Shared ? *m_shared : m_bytes;
        const std::string_view bytes(stored.data() + n.textOffset, n.textLength);
        return decoder ? decoder(bytes)
                       : QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }

    void setText(int index, const QString& text)
    {
        Item& n = m_items[static_cast<std::size_t>(index)];
        // A text that is already a QString is replaced in place. A stored one gets a new entry in
        // m_texts, since its bytes lie packed between others or in a string that must not be
        // written; the old bytes stay until the model is cleared.
        if (n.source == Own) {
            m_texts[n.textOffset] = text;
        } else {
            n.source = Own;
            n.textOffset = static_cast<quint32>(m_texts.size());
            m_texts.push_back(text);
        }
        changed(index);
    }

    void changed(int index)
    {
        // Inside a build the closing reset covers the change. A negative index is let through so
        // that onSelectionChanged() can pass "nothing selected".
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
        // With tops at 0 and 3, display index 4 has top 1 and first 3, so it becomes row 4 - 3 - 1
        // = 0 with id 2. Index 3 becomes row 1 with id 0.
        return first == index ? createIndex(top, 0, quintptr(0))
                              : createIndex(index - first - 1, 0, quintptr(top + 1));
    }

    // The display index of a model index of this model.
    int displayOf(const QModelIndex& at) const
    {
        // Undoes indexOf(): row 0 with id 2 gives topIndex(1) + 1 + 0 = 4 when the second top is
        // at 3. Nothing is checked, so an index that may be outdated has to go through
        // TreeView::itemOf().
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
        // Cleared before the reset is announced, so that whatever runs in answer to it finds the
        // model out of its build.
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
        // A parent with a nonzero id is itself a child and has no level below it. The place is
        // checked before childCount() uses it to look up m_tops.
        if (parent.internalId() != 0 || top >= static_cast<int>(m_tops.size()) ||
            row >= childCount(top))
            return {};
        return createIndex(row, 0, quintptr(top + 1));
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid() || child.internalId() == 0)
            return {};
        // The id is the parent's place plus one, so a child with id 2 belongs to top-level row 1.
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
        const int picture = static_cast<int>(at == selected ? n.selectedPicture : n.picture);
        // Catches noPicture as well as a number beyond the list that setPictures() gave.
        if (picture >= pictures.size())
            return {};
        return pictures.at(picture);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        // Only children can promise never to have any; a top-level item without children may still
        // be given some.
        if (index.internalId() != 0)
            return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }

private:
    std::vector<Item> m_items;    // in display order
    std::vector<int> m_tops;      // display indices of the top-level items
    std::vector<char> m_expanded; // by top-level place
    std::string m_bytes;          // stored texts, back to back
    // Stored texts of another's, which only ever grows while it is shared.
    std::shared_ptr<const std::string> m_shared;
    std::vector<QString> m_texts; // texts given or set as QString
    // True from startBuild() to endBuild(); single additions and changes are not announced
    // meanwhile.
    bool m_building = false;

    friend class TreeView;
};

// A tree's contents without its view state: expansion and selection are not carried along. The
// offsets in `items` point into `bytes`, `shared` and `texts`, so the members have to travel
// together.
struct TreeView::Items
{
    std::vector<TreeModel::Item> items;
    std::vector<int> tops;
    std::string bytes;
    std::shared_ptr<const std::string> shared;
    std::vector<QString> texts;
};

TreeView::TwoLevels::TwoLevels(int items, std::size_t textBytes)
    : m_items(std::make_shared<Items>())
{
    // The sizes are only hints that spare regrowth, and more may be added. `items` must not be
    // negative, as the cast would turn it into an enormous request.
    m_items->items.reserve(static_cast<std::size_t>(items));
    m_items->bytes.reserve(textBytes);
}

void TreeView::TwoLevels::addTop(std::string_view text, int picture, int selectedPicture,
                                 int itemData)
{
    // Taken before append() adds the item, so that the current size is the index it will get.
    m_items->tops.push_back(static_cast<int>(m_items->items.size()));
    append(text, picture, selectedPicture, itemData);
}

void TreeView::TwoLevels::addChild(std::string_view text, int picture, int selectedPicture,
                                   int itemData)
{
    // A child with no top-level item before it is dropped, since topOf() would find no parent for
    // it.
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
    added.textLength = TreeModel::storedLength(text.size());
    const std::string* shared = m_items->shared.get();
    // Compared as integers, because `<` between pointers into different blocks has no specified
    // result.
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto start = shared ? reinterpret_cast<std::uintptr_t>(shared->data()) : 0;
    // The text has to lie wholly inside the shared string. If that starts at 1000 and holds 100
    // bytes, a text of 10 bytes at 1040 ends at 1050, within 1100, and is recorded as offset 40
    // without copying. Any other text is copied below.
    if (shared && at >= start && at + text.size() <= start + shared->size()) {
        added.source = TreeModel::Shared;
        added.textOffset = static_cast<quint32>(at - start);
        return;
    }
    added.textOffset = static_cast<quint32>(m_items->bytes.size());
    m_items->bytes.append(text);
}

void TreeView::TwoLevels::share(std::shared_ptr<const std::string> bytes)
{
    // Must come before the texts that lie in these bytes, or they are copied. Once a text is
    // recorded as Shared, giving other bytes would make its offset read from those instead.
    m_items->shared = std::move(bytes);
}

std::shared_ptr<TreeView::Items> TreeView::TwoLevels::take()
{
    // Leaves a new, empty set behind, so the object can be filled again. The shared string and the
    // reserved space went with the old set, and share() has to be called anew.
    return std::exchange(m_items, std::make_shared<Items>());
}

TreeView::TreeView(QWidget* parent)
    : QAbstractItemView(parent), m_model(std::make_unique<TreeModel>())
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows fill the width and cut their texts off with a tooltip instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setModel(m_model.get());
    // Has to follow setModel(), which gives the view the selection model listened to here.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TreeView::onSelectionChanged);
    installTreeViewAccessible();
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
    // Decoding happens on reading, so stored texts already in the tree change too. Texts given as
    // QString do not.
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
    // Opens the reset before anything is moved out; it closes on return, when the model is
    // consistently empty.
    const Build build(*this);
    TreeModel& m = *m_model;
    auto items = std::make_shared<Items>(Items{std::move(m.m_items), std::move(m.m_tops),
                                               std::move(m.m_bytes), std::move(m.m_shared),
                                               std::move(m.m_texts)});
    // Puts the moved-from containers into a known empty state and drops the expansion flags and
    // the selection, which are not handed over.
    m.clear();
    return items;
}

void TreeView::putItems(std::shared_ptr<Items> items)
{
    const Build build(*this);
    TreeModel& m = *m_model;
    // Also forgets the old selection, which the end of the build would otherwise restore onto an
    // unrelated new item.
    m.clear();
    // The contents are moved out, so any other holder of `items` is left with an emptied set. The
    // pointer must not be null.
    m.m_items = std::move(items->items);
    m.m_tops = std::move(items->tops);
    m.m_bytes = std::move(items->bytes);
    m.m_shared = std::move(items->shared);
    m.m_texts = std::move(items->texts);
    // Opens every category and gives m_expanded the one flag for each top-level item that
    // isExpandedTop() relies on.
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
    // Only a top-level item can take children, which keeps the tree at two levels. Any other
    // parent adds nothing and returns -1.
    if (parent != -1 && !m_model->isTop(parent))
        return -1;
    // The view speaks in display indices, the model in places among the top-level items: with tops
    // at 0 and 3, parent 3 becomes 1.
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
    // 0 also stands for an index without an item, so it cannot be told from an item whose data is
    // 0.
    return m_model->isItem(index) ? m_model->item(index).itemData : 0;
}

int TreeView::parent(int index) const
{
    // -1 is returned both for a missing item and for a top-level one.
    if (!m_model->isItem(index))
        return -1;
    const int top = m_model->topIndex(m_model->topOf(index));
    return top == index ? -1 : top;
}

void TreeView::expand(int index)
{
    if (!m_model->isTop(index))
        return;
    setExpandedItem(index, true);
}

bool TreeView::isExpanded(int index) const
{
    // Reports the flag alone, so a category without children can count as expanded; opens() tells
    // whether it has any.
    return m_model->isTop(index) && m_model->isExpandedTop(m_model->topOf(index));
}

int TreeView::selectedIndex() const
{
    return m_model->selected;
}

void TreeView::setSelectedIndex(int index)
{
    // Only -1 clears the selection; any other number without an item leaves it as it is.
    if (index == -1) {
        clearSelection();
        return;
    }
    if (!m_model->isItem(index))
        return;
    const QModelIndex at = m_model->indexOf(index);
    setCurrentIndex(at);
    // Current and selected are separate things in Qt: clearSelection() leaves the current item in
    // place, so choosing that same item again needs an explicit select.
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

QModelIndex TreeView::modelIndex(int index) const
{
    return m_model->indexOf(index);
}

int TreeView::itemOf(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != m_model.get())
        return -1;
    // An index kept from before a rebuild may name a place that is gone.
    const auto tops = static_cast<quintptr>(m_model->m_tops.size());
    const quintptr parent = index.internalId();
    // With two top-level items, ids 0 to 2 can exist and 3 is refused. The id is tested first
    // because childCount() may only be asked about a place that exists.
    if (parent > tops || (parent == 0 && static_cast<quintptr>(index.row()) >= tops) ||
        (parent != 0 && index.row() >= m_model->childCount(static_cast<int>(parent) - 1)))
        return -1;
    return m_model->displayOf(index);
}

TreeView::Build::Build(TreeView& tree) : m_tree(tree)
{
    // Builds may nest: only the outermost opens the reset, and only the last to end closes it.
    // Each keeps a reference to the tree, which therefore has to outlive it.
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
    // Holds back selectionChanged() while the view resets and the selection is restored; the
    // previous value returns on leaving, by whatever path.
    const QScopedValueRollback quiet(m_quiet, true);
    // The view's reset() runs inside this call and recounts the rows, so they are up to date when
    // the item is made current again.
    m_model->endBuild();
    // The reset forgot what was selected: give it back, quietly.
    if (m_model->selected != -1) {
        const QModelIndex at = m_model->indexOf(m_model->selected);
        setCurrentIndex(at);
        selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    }
}

QItemSelectionModel::SelectionFlags TreeView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    const auto flags = QAbstractItemView::selectionCommand(index, event);
    // Input that would only take the selection away, such as Ctrl+click on the selected item,
    // changes nothing. ClearAndSelect contains Select and passes, and calls without an event keep
    // Qt's answer.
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
        return QAbstractItemView::viewportEvent(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect place = visualRect(index);
    // Cut off when the item needs more room than its row shows of it.
    const int shown = std::min(place.right() + 1, viewport()->width()) - place.left();
    // An item indented by 20 in a viewport 200 wide has right() 199, so 180 pixels are shown; one
    // that needs 181 gets the tooltip.
    if (index.isValid() && sizeHintForIndex(index).width() > shown) {
        // Passing the row's rectangle lets Qt hide the tooltip once the mouse leaves that row.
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
    // The base class goes first, so that the focus border lies on top of the frame it draws.
    const bool handled = QAbstractItemView::event(event);
    // The view's own paint event draws its frame; the items are painted on the viewport.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Highlight));
        // A one-pixel outline covers one pixel more than the rectangle's width and height, so
        // without the -1 its right and bottom edges would fall outside the view.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    return handled;
}

void TreeView::focusInEvent(QFocusEvent* event)
{
    QAbstractItemView::focusInEvent(event);
    // The border is drawn on the view itself, so the view and not only its viewport has to be
    // repainted.
    update();
}

void TreeView::focusOutEvent(QFocusEvent* event)
{
    QAbstractItemView::focusOutEvent(event);
    update();
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    // Alt with Left or Right is left unhandled, so that it can reach a parent widget instead of
    // moving the cursor.
    if (event->modifiers().testFlag(Qt::AltModifier) &&
        (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        event->ignore();
        return;
    }
    const int current = itemOf(currentIndex());
    // Caught ahead of the base class, so on a category these keys open and close instead of
    // counting as typed search text. With no current item `current` is -1 and isTop() fails.
    if ((event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus) &&
        m_model->isTop(current)) {
        setExpandedItem(current, event->key() == Qt::Key_Plus);
        return;
    }
    QAbstractItemView::keyPressEvent(event);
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
    // Stored before either item is announced, because data() compares with it to choose between
    // the two pictures.
    m_model->selected = selected;
    // The selected picture follows the selection.
    m_model->changed(previous);
    m_model->changed(selected);
    if (!m_quiet)
        emit selectionChanged();
}

void TreeView::reset()
{
    QAbstractItemView::reset();
    // 0 means not measured. The height comes from the first item, which may be a different one
    // after a reset.
    m_rowHeight = 0;
    countRows();
}

void TreeView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    // Counted before the base class reacts, so that any position it asks for already includes the
    // new rows.
    countRows();
    QAbstractItemView::rowsInserted(parent, start, end);
}

void TreeView::keyboardSearch(const QString& search)
{
    // Keys within Qt's input interval extend the search: "a" and soon "b" look for "ab", while
    // after a pause "b" starts anew. An empty string ends the search.
    const bool more = m_lastTyped.isValid() && !search.isEmpty() &&
                      m_lastTyped.elapsed() <= QApplication::keyboardInputInterval();
    m_lastTyped.start();
    m_typed = more ? m_typed + search : search;
    // Without rows there is nothing to find, and the remainder below would divide by zero.
    if (m_typed.isEmpty() || m_rows == 0)
        return;
    // A new search starts below the current row; a longer one may stay on it.
    const int current = rowOf(itemOf(currentIndex()));
    const int first = current < 0 ? 0 : (more ? current : current + 1);
    for (int k = 0; k < m_rows; ++k) {
        // Wraps around the end, which also covers a start one past the last row. A new search
        // therefore tries the current row last.
        const int item = itemAt((first + k) % m_rows);
        if (m_model->text(item).startsWith(m_typed, Qt::CaseInsensitive)) {
            setCurrentIndex(m_model->indexOf(item));
            return;
        }
    }
}

void TreeView::countRows()
{
    const auto tops = m_model->m_tops.size();
    m_rowsBefore.resize(tops);
    int rows = 0;
    for (std::size_t top = 0; top < tops; ++top) {
        // Records how many rows lie above each top-level item. An open one with two children, a
        // closed one with four and a third give 0, 3 and 4, for the closed one takes a single row.
        m_rowsBefore[top] = rows;
        const int t = static_cast<int>(top);
        rows += 1 + (m_model->isExpandedTop(t) ? m_model->childCount(t) : 0);
    }
    m_rows = rows;
    // The scroll bar's range depends on m_rows and is brought up to date by updateGeometries()
    // when this layout runs.
    scheduleDelayedItemsLayout();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

int TreeView::rowHeight() const
{
    if (m_rowHeight == 0) {
        int height = fontMetrics().height();
        if (m_model->count() > 0) {
            QStyleOptionViewItem option;
            initViewItemOption(&option);
            height = itemDelegate()->sizeHint(option, m_model->indexOf(0)).height();
        }
        // The first item's height serves for every row, so positions are plain multiplications. It
        // is at least 1 because other methods divide by it.
        m_rowHeight = std::max(height, 1);
    }
    return m_rowHeight;
}

int TreeView::rowOf(int index) const
{
    // The sizes differ between a change in the model and the next countRows(); until then no row
    // is reported rather than a wrong one.
    if (!m_model->isItem(index) || m_rowsBefore.size() != m_model->m_tops.size())
        return -1;
    const int top = m_model->topOf(index);
    const int first = m_model->topIndex(top);
    // A child of a closed category exists but has no row.
    if (index != first && !m_model->isExpandedTop(top))
        return -1;
    return m_rowsBefore[static_cast<std::size_t>(top)] + index - first;
}

int TreeView::itemAt(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    // The mirror of rowOf(). With 0, 3 and 4 rows before the tops, row 2 falls to the first and is
    // its second child, and row 3 is the second top itself. A closed top has just one row, so its
    // children cannot be reached.
    const auto after = std::upper_bound(m_rowsBefore.begin(), m_rowsBefore.end(), row);
    const auto top = static_cast<int>(after - m_rowsBefore.begin()) - 1;
    return m_model->topIndex(top) + row - m_rowsBefore[static_cast<std::size_t>(top)];
}

int TreeView::rowAt(int y) const
{
    const int from = y + verticalOffset();
    // Tested before dividing, since integer division rounds towards zero and -5 / 20 would pass
    // for row 0.
    if (from < 0)
        return -1;
    const int row = from / rowHeight();
    return row < m_rows ? row : -1;
}

int TreeView::indentOf(int index) const
{
    const int step = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    // One step leaves room for a category's arrow; a child stands one level further in.
    return m_model->isTop(index) ? step : 2 * step;
}

int TreeView::arrowAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    if (row < 0)
        return -1;
    const int item = itemAt(row);
    // The whole indent in front of a category counts as its arrow, but only if it has children to
    // show.
    return opens(item) && point.x() >= 0 && point.x() < indentOf(item) ? item : -1;
}

bool TreeView::opens(int index) const
{
    return m_model->isTop(index) && m_model->childCount(m_model->topOf(index)) > 0;
}

void TreeView::setExpandedItem(int index, bool expanded)
{
    if (!m_model->isTop(index))
        return;
    const int top = m_model->topOf(index);
    if (m_model->isExpandedTop(top) == expanded)
        return;
    m_model->setExpandedTop(top, expanded);
    // During a build the counts would be outdated at once; the closing reset makes them.
    if (!m_model->isBuilding())
        countRows();
}

QRect TreeView::visualRect(const QModelIndex& index) const
{
    const int item = itemOf(index);
    const int row = rowOf(item);
    // A foreign, outdated or hidden index ends up here alike, as itemOf() and rowOf() pass -1
    // along.
    if (row < 0)
        return {};
    const int indent = indentOf(item);
    const int height = rowHeight();
    // In viewport coordinates: row 5 at height 20, scrolled by 60, starts at 40. Rows scrolled off
    // the top get a negative position.
    return {indent, row * height - verticalOffset(), std::max(0, viewport()->width() - indent),
            height};
}

QModelIndex TreeView::indexAt(const QPoint& point) const
{
    const int row = rowAt(point.y());
    // The indent counts as part of the row here, although visualRect() begins after it.
    if (row < 0 || point.x() < 0 || point.x() >= viewport()->width())
        return {};
    return m_model->indexOf(itemAt(row));
}

void TreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int row = rowOf(itemOf(index));
    if (row < 0)
        return;
    // The scroll bar's range must have followed the rows first.
    executeDelayedItemsLayout();
    const int height = rowHeight();
    const int top = row * height;
    const int shown = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    int offset = bar->value();
    switch (hint) {
    case EnsureVisible:
        // Scrolls no further than needed. At height 20 in a viewport of 100 from offset 0, row 7
        // starts at 140 and ends at 160, so the offset becomes 60; a row fully in view leaves it
        // alone.
        if (top < offset)
            offset = top;
        else if (top + height > offset + shown)
            offset = top + height - shown;
        break;
    case PositionAtTop:
        offset = top;
        break;
    case PositionAtBottom:
        offset = top + height - shown;
        break;
    case PositionAtCenter:
        offset = top + height / 2 - shown / 2;
        break;
    }
    // The scroll bar limits the value to its range, so the offsets above may run past either end.
    bar->setValue(offset);
}

QModelIndex TreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    if (m_rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    const int item = itemOf(current);
    // Without a usable current item, any cursor key goes to the first row.
    if (item < 0)
        return m_model->indexOf(itemAt(0));
    const int top = m_model->topIndex(m_model->topOf(item));
    // An item inside a closed category moves from its category's row.
    int row = rowOf(item);
    if (row < 0)
        row = rowOf(top);
    // At least one row, so that the page keys still move in a viewport lower than a row.
    const int page = std::max(1, viewport()->height() / rowHeight());
    const bool intoChildren =
        style()->styleHint(QStyle::SH_ItemView_ArrowKeysNavigateIntoChildren, nullptr, this) != 0;
    switch (action) {
    case MoveUp:
    case MovePrevious:
        row = std::max(0, row - 1);
        break;
    case MoveDown:
    case MoveNext:
        row = std::min(m_rows - 1, row + 1);
        break;
    case MovePageUp:
        row = std::max(0, row - page);
        break;
    case MovePageDown:
        row = std::min(m_rows - 1, row + page);
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = m_rows - 1;
        break;
    case MoveLeft:
        // Left first closes an open category; from a child it goes to the category if the style
        // wants that. Otherwise the current item stays.
        if (item == top && isExpanded(top) && opens(top))
            setExpandedItem(top, false);
        else if (item != top && intoChildren)
            return m_model->indexOf(top);
        return current;
    case MoveRight:
        // The first press opens the category and the next enters it. Its first child is at top +
        // 1, which exists because opens() found children.
        if (item == top && opens(top)) {
            if (!isExpanded(top))
                setExpandedItem(top, true);
            else if (intoChildren)
                return m_model->indexOf(top + 1);
        }
        return current;
    }
    return m_model->indexOf(itemAt(row));
}

int TreeView::horizontalOffset() const
{
    return 0;
}

int TreeView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool TreeView::isIndexHidden(const QModelIndex& index) const
{
    return rowOf(itemOf(index)) < 0;
}

void TreeView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags)
{
    // A selection rectangle may be drawn upwards and then has its corners swapped.
    const QRect area = rect.normalized();
    const int height = rowHeight();
    const int first = std::max(0, (area.top() + verticalOffset()) / height);
    // With no rows this is at most -1, so the loop does not run and the flags are applied to an
    // empty selection.
    const int last = std::min(m_rows - 1, (area.bottom() + verticalOffset()) / height);
    QItemSelection selection;
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->indexOf(itemAt(row));
        selection.select(index, index);
    }
    selectionModel()->select(selection, flags);
}

QRegion TreeView::visualRegionForSelection(const QItemSelection& selection) const
{
    // Whole rows: the style may show the arrows' part of the row selected too.
    QRegion region;
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const QRect place = visualRect(m_model->index(row, 0, range.parent()));
            // Children of a closed category have no rectangle and add nothing.
            if (place.isValid())
                region += QRect(0, place.top(), viewport()->width(), place.height());
        }
    }
    return region;
}

void TreeView::updateGeometries()
{
    const int height = rowHeight();
    const int shown = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // The bar counts pixels, not rows, because verticalOffset() uses its value directly; one step
    // is therefore a row's height.
    bar->setSingleStep(height);
    bar->setPageStep(shown);
    // 30 rows of 20 in a viewport of 250 give 600 - 250 = 350, at which the last row touches the
    // bottom. If everything fits, the range is empty.
    bar->setRange(0, std::max(0, m_rows * height - shown));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

void TreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    const int row = rowOf(itemOf(current));
    // Focus is reported only while the view has it and the item has a row, since the row number
    // names the child.
    if (QAccessible::isActive() && row >= 0 && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

void TreeView::changeEvent(QEvent* event)
{
    QAbstractItemView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Makes rowHeight() measure again with the new font or style; the layout then adjusts the
        // scroll range to it.
        m_rowHeight = 0;
        scheduleDelayedItemsLayout();
    }
}

void TreeView::paintEvent(QPaintEvent* event)
{
    // A pending layout may still change the scroll range and with it the offset, so it has to run
    // before positions are worked out.
    executeDelayedItemsLayout();
    if (m_rows == 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int height = rowHeight();
    const QRect area = event->rect();
    const int first = std::max(0, (area.top() + verticalOffset()) / height);
    // Only rows touching the area are painted: from 30 to 69, scrolled by 50 at height 20, these
    // are 80 / 20 = 4 to 119 / 20 = 5.
    const int last = std::min(m_rows - 1, (area.bottom() + verticalOffset()) / height);
    for (int row = first; row <= last; ++row)
        paintRow(painter, option, row);
}

// `option` is taken by value, so the selected and focus states set for one row do not carry over
// to the next.
void TreeView::paintRow(QPainter& painter, QStyleOptionViewItem option, int row)
{
    const int item = itemAt(row);
    const QModelIndex index = m_model->indexOf(item);
    const QRect place = visualRect(index);
    const int step = style()->pixelMetric(QStyle::PM_TreeViewIndentation, nullptr, this);
    const int top = m_model->topOf(item);
    const bool isTop = m_model->topIndex(top) == item;
    // Tells whether the line of the top level has to continue below this row.
    const bool laterTop = top + 1 < static_cast<int>(m_model->m_tops.size());

    // Kept from before the row's own states are added, so that the branches take over the
    // selection but not the focus.
    const QStyle::State plain = option.state;
    if (selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (hasFocus() && index == currentIndex())
        option.state |= QStyle::State_HasFocus;

    // The row's band (shown selected when the style selects the arrows too),
    // then the lines and arrows of each level, then the item.
    QStyleOptionViewItem branch = option;
    branch.rect = QRect(0, place.top(), viewport()->width(), place.height());
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &branch, &painter, this);
    const QStyle::State selected = option.state & QStyle::State_Selected;
    branch.rect.setWidth(step);
    if (isTop) {
        const bool opens = m_model->childCount(top) > 0;
        branch.state = plain | selected | QStyle::State_Item;
        if (opens)
            branch.state |= QStyle::State_Children;
        if (opens && m_model->isExpandedTop(top))
            branch.state |= QStyle::State_Open;
        if (laterTop)
            branch.state |= QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);
    } else {
        // A child's first column only carries the top level's line past it; the second holds its
        // own branch.
        branch.state = plain | selected;
        if (laterTop)
            branch.state |= QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);
        branch.rect.translate(step, 0);
        branch.state = plain | selected | QStyle::State_Item;
        // The line goes on below all children but the last: under a top at 3 with two children, 4
        // - 3 = 1 is less than 2, but 5 - 3 = 2 is not.
        if (item - m_model->topIndex(top) < m_model->childCount(top))
            branch.state |= QStyle::State_Sibling;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, &painter, this);
    }
    option.rect = place;
    itemDelegate()->paint(&painter, option, index);
}

void TreeView::mousePressEvent(QMouseEvent* event)
{
    const int arrow =
        event->button() == Qt::LeftButton ? arrowAt(event->position().toPoint()) : -1;
    // A click on an arrow stops here, so it opens or closes the category without changing the
    // current or selected item.
    if (arrow >= 0) {
        setExpandedItem(arrow, !isExpanded(arrow));
        event->accept();
        return;
    }
    QAbstractItemView::mousePressEvent(event);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::LeftButton && arrowAt(point) >= 0) {
        // A second click on the arrow opens or closes it again.
        mousePressEvent(event);
        return;
    }
    QAbstractItemView::mouseDoubleClickEvent(event);
    // Looked up after the base class has sent its signals, as their receivers may have changed the
    // tree. A point without an item gives -1, for which opens() is false.
    const int item = itemOf(indexAt(point));
    if (event->button() == Qt::LeftButton && opens(item))
        setExpandedItem(item, !isExpanded(item));
}

} // namespace ui
