/*
 * Checks how the main window's tree is built from a catalogue's records and which picture each
 * item shows. Each build case writes its records to the main catalogue, starts the window on it
 * and flattens the displayed tree into strings that hold text, parent row and record number, so
 * one list comparison covers order, nesting and numbering. The picture test clicks items and
 * compares rendered icons before and after.
 */
#include "MainWindowHarness.h"
#include "Pictures.h"
#include "TreeView.h"

#include <QTest>

using namespace harness;

namespace {

// One tree item as "text|parent row|record number"; parent row -1 for a category.
QString item(const QString& text, int parent, int record)
{
    // Each arg() call fills the lowest marker left, so a text holding its own % marker would spoil
    // the result.
    return QStringLiteral("%1|%2|%3").arg(text).arg(parent).arg(record);
}

// What an item shows as its picture, as an image to compare.
QImage pictureOf(const QModelIndex& item)
{
    // Compared as images of one fixed size, since QIcon has no equality operator.
    return item.data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
}

QImage picture(int index)
{
    return ui::Pictures::treePictures().at(index).pixmap(16, 16).toImage();
}

} // namespace

class TestCategoryTree final : public QObject
{
    Q_OBJECT

private slots:
    void build_data();
    void build();
    void pictures();
};

void TestCategoryTree::build_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty catalogue") << Entries{} << QStringList{};
    QTest::newRow("one record with an empty name")
        << Entries{{"汤类", ""}} << QStringList{item("汤类", -1, 1)};
    // Only neighbouring records share a category item: the second A becomes row 4, and z names row
    // 4 as its parent, not row 0.
    QTest::newRow("a category that comes back starts a new item")
        << Entries{{"A", "x"}, {"B", "y"}, {"A", "z"}}
        << QStringList{item("A", -1, 1), item("x", 0, 1),  item("B", -1, 2),
                       item("y", 2, 2),  item("A", -1, 3), item("z", 4, 3)};
    QTest::newRow("category-only record first")
        << Entries{{"粥类", ""}, {"粥类", "小米粥"}, {"粥类", "八宝粥"}}
        << QStringList{item("粥类", -1, 1), item("小米粥", 0, 2), item("八宝粥", 0, 3)};
    // Record 3 repeats B without a name and adds no item, so C sits at row 3 but carries record
    // number 4.
    QTest::newRow("run of category-only records")
        << Entries{{"A", "x"}, {"B", ""}, {"B", ""}, {"C", "y"}}
        << QStringList{item("A", -1, 1), item("x", 0, 1), item("B", -1, 2), item("C", -1, 4),
                       item("y", 3, 4)};
    QTest::newRow("categories differing by a trailing blank")
        << Entries{{"A", "x"}, {"A ", "y"}}
        << QStringList{item("A", -1, 1), item("x", 0, 1), item("A ", -1, 2), item("y", 2, 2)};
    QTest::newRow("a name of blanks is a name")
        << Entries{{"A", " "}, {"A", "x"}}
        << QStringList{item("A", -1, 1), item(" ", 0, 1), item("x", 0, 2)};
}

void TestCategoryTree::build()
{
    QFETCH(Entries, entries);
    QFETCH(QStringList, expected);

    // The harness comes first because it sets up the working directory the catalogue is written
    // to; the catalogue must exist before start() opens it.
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", entries));
    QVERIFY(h.start());
    const ui::TreeView* tree = h.controls().tree;

    const QList<QModelIndex> shown = h.items();
    QStringList actual;
    for (int row = 0; row < shown.size(); ++row) {
        const QModelIndex parent = shown[row].parent();
        // A parent's position in the flattened list is its display row; a category has an invalid
        // parent index, which becomes -1.
        const int parentRow = parent.isValid() ? static_cast<int>(shown.indexOf(parent)) : -1;
        actual << item(shown[row].data().toString(), parentRow, tree->itemData(row));
        // The tree's own numbering is the display order.
        QCOMPARE(tree->text(row), shown[row].data().toString());
        QCOMPARE(tree->parent(row), parentRow);
    }
    QCOMPARE(actual, expected);
    QCOMPARE(tree->count(), expected.size());

    // Every category is expanded: each name is on screen without a click.
    for (int row = 0; row < shown.size(); ++row) {
        if (!shown[row].parent().isValid())
            QVERIFY2(tree->isExpanded(row), qPrintable(shown[row].data().toString()));
        // An item under a collapsed parent has an empty rectangle.
        QVERIFY2(!tree->visualRect(shown[row]).isEmpty(), qPrintable(shown[row].data().toString()));
    }
    QCOMPARE(h.selectedRow(), -1);
    QCOMPARE(tree->selectedIndex(), -1);
    QCOMPARE(h.store.alias(), std::string("data"));
    // Building leaves the store on the last record, for example 3 after three records; an empty
    // catalogue is left out of this check.
    if (!entries.isEmpty())
        QCOMPARE(h.store.recordNumber(), static_cast<int>(entries.size()));
    QVERIFY(messages().isEmpty());
}

void TestCategoryTree::pictures()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}, {"B", "y"}}));
    QVERIFY(h.start());
    // Display order is A, x, B, y. These indexes are reused after the clicks, so selecting an item
    // must not rebuild the model.
    const QList<QModelIndex> shown = h.items();
    QCOMPARE(shown.size(), 4);

    // Closed book for a category, leaf for a name; the selected item shows its
    // selected picture: open book, selected leaf.
    QCOMPARE(pictureOf(shown[0]), picture(1));
    QCOMPARE(pictureOf(shown[1]), picture(2));
    QVERIFY(h.clickItem(0));
    QCOMPARE(pictureOf(shown[0]), picture(0));
    QCOMPARE(pictureOf(shown[2]), picture(1));
    // Selecting y must also give A, selected until now, its closed book back.
    QVERIFY(h.clickItem(3));
    QCOMPARE(pictureOf(shown[3]), picture(3));
    QCOMPARE(pictureOf(shown[0]), picture(1));
    QCOMPARE(pictureOf(shown[1]), picture(2));
}

QTEST_MAIN(TestCategoryTree)
#include "TestCategoryTree.moc"
