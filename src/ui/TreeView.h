#pragma once

#include <QIcon>
#include <QTreeWidget>
#include <QVector>

namespace ui {

// A two-level tree addressed by 0-based indices over all items in display order
// (an item, then its children, then the next top-level item), whether or not the
// items are expanded. Items carry a picture, a selected picture and an integer.
//
// selectionChanged() fires for selections made by the user or set through
// setSelectedIndex(), never while items are being added or removed: callers
// rebuild the tree freely without their selection handler running. Only the
// program clears the selection (setSelectedIndex(-1), removeAll()).
class TreeView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TreeView(QWidget* parent = nullptr);

    // Pictures by index, used by addItem(); icons are looked up when painted.
    void setPictures(const QVector<QIcon>& pictures);

    void removeAll();
    // Appends an item at the end of its level: top level when parent is -1,
    // else as the last child of item `parent`. Returns the new item's index, or
    // -1 (adding nothing) when `parent` is neither -1 nor an item.
    int addItem(int parent, const QString& text, int picture, int selectedPicture, int itemData);

    int count() const;
    QString text(int index) const;
    void setText(int index, const QString& text);
    int itemData(int index) const;
    // -1 for a top-level item and for any index outside 0 .. count() - 1.
    int parent(int index) const;
    void expand(int index);
    bool isExpanded(int index) const;

    // -1 when nothing is selected.
    int selectedIndex() const;
    // Selects item `index` (or clears the selection for -1); fires
    // selectionChanged() when the selection actually changes.
    void setSelectedIndex(int index);

signals:
    void selectionChanged();

protected:
    // A click or key can move the selection but never clear it: a Ctrl+click
    // on the selected item leaves it selected.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    // An item whose text is cut off shows its whole text as a tooltip.
    bool viewportEvent(QEvent* event) override;

private:
    QTreeWidgetItem* itemAt(int index) const;
    int indexOf(const QTreeWidgetItem* item) const;
    void onItemSelectionChanged();

    QVector<QIcon> m_pictures;
    QVector<QTreeWidgetItem*> m_items;         // display order
    QTreeWidgetItem* m_selectedItem = nullptr; // as last reported, to fire only on change
    bool m_quiet = false;
};

} // namespace ui
