#pragma once

#include <QIcon>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QVector>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class TreeModel;

// A two-level tree addressed by 0-based indices over all items in display order
// (an item, then its children, then the next top-level item), whether or not the
// items are expanded. Items carry a picture, a selected picture and an integer.
//
// selectionChanged() fires for selections made by the user or set through
// setSelectedIndex(), never while items are being added or removed: callers
// rebuild the tree freely without their selection handler running. Only the
// program clears the selection (setSelectedIndex(-1), removeAll()).
//
// Behind it is a model of compact items in display order, and texts given as
// stored bytes are converted only when an item is painted. Items added inside
// a Build are made known to the view at once when it ends, so that a build of
// many items costs little more than the data it shows.
//
// Every row has the same height, so the view keeps no record per row: row r
// stands at r times that height, and only the rows on screen are ever looked
// at. A tree of 100,000 open rows is laid out by counting the categories.
class TreeView : public QAbstractItemView
{
    Q_OBJECT

public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // While one lives, the tree may only be changed (removeAll, addItem,
    // addStoredItem, setText, expand), not asked about; builds nest.
    class Build
    {
    public:
        explicit Build(TreeView& tree);
        ~Build();
        Build(const Build&) = delete;
        Build& operator=(const Build&) = delete;

    private:
        TreeView& m_tree;
    };

    // Pictures by index (up to 15), used by addItem(); icons are looked up
    // when painted. A text of stored bytes is kept up to 4 MiB.
    void setPictures(const QVector<QIcon>& pictures);
    // How addStoredItem()'s bytes become text; without one they are read as Latin-1.
    using Decoder = QString (*)(std::string_view bytes);
    void setDecoder(Decoder decoder);

    void removeAll();
    // All items, taken out of the tree, which is left empty, to be put back
    // later as they were built: every top-level item expanded, none below,
    // nothing selected. Cheaper than building them again.
    struct Items;
    std::shared_ptr<Items> takeItems();
    void putItems(std::shared_ptr<Items> items);
    // A whole tree of two levels, made apart from the view and put in with
    // putItems(): cheaper than adding a catalogue's many items one by one, as
    // nothing is looked up or moved. Items come in display order, each child
    // under the last top-level item made before it; texts are stored bytes.
    class TwoLevels
    {
    public:
        // Room for `items` items and `textBytes` bytes of text, made at once.
        TwoLevels(int items, std::size_t textBytes);
        // Texts given later that lie in `bytes` are kept as places in it, not
        // copied: its owner only ever appends to it while it is shared.
        void share(std::shared_ptr<const std::string> bytes);
        void addTop(std::string_view text, int picture, int selectedPicture, int itemData);
        // Not made before the first top-level item.
        void addChild(std::string_view text, int picture, int selectedPicture, int itemData);
        std::shared_ptr<Items> take();

    private:
        void append(std::string_view text, int picture, int selectedPicture, int itemData);

        std::shared_ptr<Items> m_items;
    };

    // Appends an item at the end of its level: top level when parent is -1,
    // else as the last child of item `parent`. Returns the new item's index, or
    // -1 (adding nothing) when `parent` is neither -1 nor a top-level item.
    int addItem(int parent, const QString& text, int picture, int selectedPicture, int itemData);
    // The same, with the text kept as the bytes given until it is shown.
    int addStoredItem(int parent, std::string_view text, int picture, int selectedPicture,
                      int itemData);

    int count() const;
    QString text(int index) const;
    void setText(int index, const QString& text);
    int itemData(int index) const;
    // -1 for a top-level item and for any index outside 0 .. count() - 1.
    int parent(int index) const;
    // Only top-level items open: for any other index these do nothing and say false.
    void expand(int index);
    bool isExpanded(int index) const;

    // -1 when nothing is selected.
    int selectedIndex() const;
    // Selects item `index` (or clears the selection for -1); fires
    // selectionChanged() when the selection actually changes.
    void setSelectedIndex(int index);

    // The model index of item `index`, for tests and painting; invalid outside.
    QModelIndex modelIndex(int index) const;
    // The item of a model index of this tree's model; -1 for any other.
    int itemOf(const QModelIndex& index) const;

    // Rows: the open tree's lines from the top, whether on screen or not.
    int rowCount() const { return m_rows; }
    // The row showing item `index`, or -1 when it is inside a closed category.
    int rowOf(int index) const;
    // The item shown in row `row`, or -1 outside 0 .. rowCount() - 1.
    int itemAt(int row) const;

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;
    // Letters typed in quick succession select the next shown row whose text
    // starts with them, from below the current row round to above it.
    void keyboardSearch(const QString& search) override;

signals:
    void selectionChanged();

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags flags) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A click on a category's arrow, or a double click on the category,
    // opens or closes it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // A click or key can move the selection but never clear it: a Ctrl+click
    // on the selected item leaves it selected.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    // An item whose text is cut off shows its whole text as a tooltip.
    bool viewportEvent(QEvent* event) override;
    // The frame is drawn in the highlight colour while the tree has the focus,
    // which shows it even when no item is current.
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Alt with Left or Right is left to the window's commands (a browser's
    // back and forward): when they can't be carried out, the tree doesn't
    // take the keys for a plain Left or Right either. Plus and minus open and
    // close the current category.
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Appends an item whose text is `text` when given, else the stored `bytes`.
    int add(int parent, std::string_view bytes, const QString* text, int picture,
            int selectedPicture, int itemData);
    void endBuild();
    void onSelectionChanged();

    // Counts the rows again; the scroll bar follows when the events are next
    // handled, so that a tree emptied and filled again in one go moves nothing.
    void countRows();
    int rowHeight() const;
    int rowAt(int y) const;
    int indentOf(int index) const;
    // The category (as an item index) whose arrow is at `point`, or -1.
    int arrowAt(const QPoint& point) const;
    // A category with names: one that opens and closes.
    bool opens(int index) const;
    void setExpandedItem(int index, bool expanded);
    void paintRow(QPainter& painter, QStyleOptionViewItem option, int row);

    std::vector<int> m_rowsBefore; // by category: rows above it
    int m_rows = 0;
    mutable int m_rowHeight = 0; // 0 until measured
    QString m_typed;             // what keyboardSearch() is looking for
    QElapsedTimer m_lastTyped;

    std::unique_ptr<TreeModel> m_model;
    int m_builds = 0;
    bool m_quiet = false;
};

} // namespace ui
