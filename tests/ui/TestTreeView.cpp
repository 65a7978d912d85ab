/*
 * Checks a two-level tree whose items are addressed by display index: a group, then its children,
 * then the next group, counted whether or not the group is open. The tests add items and then
 * compare what the index methods, the Qt model, the view geometry and the accessibility interface
 * each report about them. Where signals are counted, the starting selection is set before the spy
 * is attached, so only the step under test is counted. Mouse events go to the viewport, whose
 * coordinates visualRect uses, while keys go to the tree itself. Each test or data row starts from
 * a new tree, so none depends on another having run.
 */
#include "Pictures.h"
#include "TreeView.h"

#include <QAccessible>
#include <QHelpEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using ui::TreeView;

namespace {

// Texts of the items in display order, read through the model as the view does.
QStringList displayOrder(const TreeView& tree)
{
    // Walks the model and not the shown rows, so the children of closed groups are listed too. It
    // goes two levels deep and would miss anything deeper.
    QStringList texts;
    const QAbstractItemModel* model = tree.model();
    for (int top = 0; top < model->rowCount(); ++top) {
        const QModelIndex group = model->index(top, 0);
        texts << group.data().toString();
        for (int child = 0; child < model->rowCount(group); ++child)
            texts << model->index(child, 0, group).data().toString();
    }
    return texts;
}

// Two groups of three leaves: 0 A, 1-3 a1..a3, 4 B, 5-7 b1..b3.
void fillTwoGroups(TreeView& tree)
{
    for (const QString& group : {QStringLiteral("A"), QStringLiteral("B")}) {
        // The returned index stays right as a parent while the leaves are added, because each leaf
        // goes in after it. A comes back as 0 and takes 1 to 3, so B comes back as 4. Item data is
        // 0 for both groups and 1 to 3 for the leaves, so it does not identify an item across
        // groups.
        const int parent = tree.addItem(-1, group, 1, 0, 0);
        for (int leaf = 1; leaf <= 3; ++leaf)
            tree.addItem(parent, group.toLower() + QString::number(leaf), 2, 3, leaf);
    }
}

// Addresses an item by its place in the model, independently of the tree's own modelIndex. A
// negative child means the group itself; group 1, child 1 is b2, display index 6.
QModelIndex modelIndexOf(const TreeView& tree, int group, int child)
{
    const QModelIndex top = tree.model()->index(group, 0);
    return child < 0 ? top : tree.model()->index(child, 0, top);
}

} // namespace

// QtTest runs each private slot as a test, except those ending in _data, which fill the table of
// rows for the slot of the same name. That slot then runs once per row.
class TestTreeView final : public QObject
{
    Q_OBJECT

private slots:
    void indicesFollowDisplayOrder_data();
    void indicesFollowDisplayOrder();
    void parentIsMinusOneOutOfRange_data();
    void parentIsMinusOneOutOfRange();
    void setTextAndExpandTouchOnlyThatItem();
    void twoLevelsOnly();
    void userSelectionFires_data();
    void userSelectionFires();
    void setSelectedIndexFiresOnlyOnChange_data();
    void setSelectedIndexFiresOnlyOnChange();
    void rebuildingIsSilent();
    void focusDoesNotSelect();
    void focusShowsInTheFrame();
    void userCannotClearSelection_data();
    void userCannotClearSelection();
    void cutTextShowsAsTooltip_data();
    void cutTextShowsAsTooltip();
    void selectedPictureShownWhileSelected();
    void buildMapsIndicesAtCategoryBoundaries_data();
    void buildMapsIndicesAtCategoryBoundaries();
    void storedBytesReachPaintingWhole();
    void rowsFollowWhatIsOpen();
    void keysAndClicksOpenAndClose_data();
    void keysAndClicksOpenAndClose();
    void assistiveToolsReadShownRows();
    void typingSelectsAShownRow_data();
    void typingSelectsAShownRow();
};

void TestTreeView::indicesFollowDisplayOrder_data()
{
    // Each add is (parent index, text); its itemData is its position in the list.
    QTest::addColumn<QList<int>>("parents");
    // Parents and returned hold indices as they stand at the moment of each add. The order,
    // parentOf and dataOf columns describe the finished tree, where later adds may have pushed
    // earlier items along.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("returned");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("parentOf");
    QTest::addColumn<QList<int>>("dataOf");

    QTest::newRow("top level only")
        << QList<int>{-1, -1, -1} << QStringList{"A", "B", "C"} << QList<int>{0, 1, 2}
        << QStringList{"A", "B", "C"} << QList<int>{-1, -1, -1} << QList<int>{0, 1, 2};
    QTest::newRow("groups in display order")
        << QList<int>{-1, 0, 0, -1, 3} << QStringList{"A", "a1", "a2", "B", "b1"}
        << QList<int>{0, 1, 2, 3, 4} << QStringList{"A", "a1", "a2", "B", "b1"}
        << QList<int>{-1, 0, 0, -1, 3} << QList<int>{0, 1, 2, 3, 4};
    // B and b1 are first returned as 2 and 3. Adding a2 under A puts it at 2, so B moves to 3 and
    // b1 to 4, and the parent of b1 reads 3 at the end though it was added under 2.
    QTest::newRow("child added to an earlier group")
        << QList<int>{-1, 0, -1, 2, 0} << QStringList{"A", "a1", "B", "b1", "a2"}
        << QList<int>{0, 1, 2, 3, 2} << QStringList{"A", "a1", "a2", "B", "b1"}
        << QList<int>{-1, 0, 0, -1, 3} << QList<int>{0, 1, 4, 2, 3};
    // An empty group has no last child to insert after, so a1 must land right behind A, at 1. That
    // moves B to 2 and b1 to 3.
    QTest::newRow("first child of an earlier empty group")
        << QList<int>{-1, -1, 1, 0} << QStringList{"A", "B", "b1", "a1"} << QList<int>{0, 1, 2, 1}
        << QStringList{"A", "a1", "B", "b1"} << QList<int>{-1, 0, -1, 2} << QList<int>{0, 3, 1, 2};
    QTest::newRow("top level after children")
        << QList<int>{-1, 0, 0, -1} << QStringList{"A", "a1", "a2", "B"} << QList<int>{0, 1, 2, 3}
        << QStringList{"A", "a1", "a2", "B"} << QList<int>{-1, 0, 0, -1} << QList<int>{0, 1, 2, 3};
}

void TestTreeView::indicesFollowDisplayOrder()
{
    QFETCH(QList<int>, parents);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, returned);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, parentOf);
    QFETCH(QList<int>, dataOf);

    TreeView tree;
    QList<int> got;
    for (int i = 0; i < parents.size(); ++i)
        got << tree.addItem(parents[i], texts[i], 1, 0, i);
    QCOMPARE(got, returned);

    QCOMPARE(tree.count(), order.size());
    QCOMPARE(displayOrder(tree), order);
    QStringList textByIndex;
    QList<int> parentByIndex;
    QList<int> dataByIndex;
    // These methods work from the display index alone, while displayOrder went through the model;
    // both have to arrive at the same order.
    for (int i = 0; i < tree.count(); ++i) {
        textByIndex << tree.text(i);
        parentByIndex << tree.parent(i);
        dataByIndex << tree.itemData(i);
    }
    QCOMPARE(textByIndex, order);
    QCOMPARE(parentByIndex, parentOf);
    QCOMPARE(dataByIndex, dataOf);
}

void TestTreeView::parentIsMinusOneOutOfRange_data()
{
    QTest::addColumn<int>("index");
    // Two groups of four items fill indices 0 to 7, so 8 is the first one past the end.
    QTest::newRow("minus one") << -1;
    QTest::newRow("very negative") << -1000;
    QTest::newRow("count") << 8;
    QTest::newRow("past count") << 9;
}

void TestTreeView::parentIsMinusOneOutOfRange()
{
    QFETCH(int, index);
    TreeView tree;
    fillTwoGroups(tree);
    QCOMPARE(tree.count(), 8);
    // The same -1 is given for a top-level item, so a caller cannot use it to tell a group from an
    // index that names nothing.
    QCOMPARE(tree.parent(index), -1);
    QCOMPARE(tree.text(index), QString());
}

void TestTreeView::setTextAndExpandTouchOnlyThatItem()
{
    TreeView tree;
    fillTwoGroups(tree);
    // Index 6 is b2, a child of the group opened next, so the two changes fall close together and
    // any spill onto a neighbour shows in the full list.
    tree.setText(6, QStringLiteral("山药"));
    tree.expand(4);

    QCOMPARE(displayOrder(tree), (QStringList{"A", "a1", "a2", "a3", "B", "b1", "山药", "b3"}));
    QVERIFY(tree.isExpanded(4));
    QVERIFY(!tree.isExpanded(0));
    QVERIFY(!tree.isExpanded(100));
}

void TestTreeView::twoLevelsOnly()
{
    TreeView tree;
    fillTwoGroups(tree);
    // A child has no children and does not open.
    QCOMPARE(tree.addItem(1, QStringLiteral("a1x"), 2, 3, 9), -1);
    // The refused add must leave nothing behind, neither a new item nor shifted indices.
    QCOMPARE(tree.count(), 8);
    tree.expand(1);
    QVERIFY(!tree.isExpanded(1));

    // A group opened in the view stays open, and its children stay where the
    // view shows them, while an earlier group grows.
    tree.expand(4);
    // Index 6 is b2. The new a4 takes index 4, so B moves from 4 to 5 and b2 from 6 to 7; the open
    // state, the selection and the current index have to move with their items and not stay on the
    // old numbers.
    tree.setSelectedIndex(6);
    QCOMPARE(tree.addItem(0, QStringLiteral("a4"), 2, 3, 4), 4);
    QVERIFY(tree.isExpanded(5));
    QVERIFY(!tree.isExpanded(0));
    QCOMPARE(tree.selectedIndex(), 7);
    QCOMPARE(tree.currentIndex(), tree.modelIndex(7));
    QCOMPARE(tree.currentIndex().data().toString(), QStringLiteral("b2"));
    // Before the add, index 4 was B, a top-level item. It now names a4, so an index mapping kept
    // from before would give the wrong parent here.
    QCOMPARE(tree.modelIndex(4).parent(), tree.modelIndex(0));
    QCOMPARE(tree.parent(7), 5);
}

void TestTreeView::userSelectionFires_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
}

void TestTreeView::userSelectionFires()
{
    QFETCH(bool, byKeyboard);
    TreeView tree;
    fillTwoGroups(tree);
    // B has to be open, since a child of a closed group has an empty visualRect and could not be
    // clicked.
    tree.expand(4);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    // Starts on b1, so that Down and a click on b2 both lead to index 6. The change made here is
    // not counted, as the spy does not exist yet.
    tree.setSelectedIndex(5);
    QSignalSpy spy(&tree, &TreeView::selectionChanged);

    if (byKeyboard) {
        QTest::keyClick(&tree, Qt::Key_Down);
    } else {
        const QRect rect = tree.visualRect(modelIndexOf(tree, 1, 1));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    }
    QCOMPARE(tree.selectedIndex(), 6);
    QCOMPARE(spy.count(), 1);

    // Clicking the item that is already selected changes nothing.
    const QRect rect = tree.visualRect(modelIndexOf(tree, 1, 1));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(spy.count(), 1);
}

void TestTreeView::setSelectedIndexFiresOnlyOnChange_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("fired");

    // Clearing with -1 counts as a change and fires. Index 8 is past the end and is ignored: the
    // selection stays on 2, it is not cleared.
    QTest::newRow("none to leaf") << -1 << 2 << 2 << 1;
    QTest::newRow("leaf to group") << 2 << 4 << 4 << 1;
    QTest::newRow("leaf to none") << 2 << -1 << -1 << 1;
    QTest::newRow("same leaf") << 2 << 2 << 2 << 0;
    QTest::newRow("none to none") << -1 << -1 << -1 << 0;
    QTest::newRow("out of range") << 2 << 8 << 2 << 0;
}

void TestTreeView::setSelectedIndexFiresOnlyOnChange()
{
    QFETCH(int, before);
    QFETCH(int, target);
    QFETCH(int, after);
    QFETCH(int, fired);

    TreeView tree;
    fillTwoGroups(tree);
    tree.setSelectedIndex(before);
    // Confirms the starting point, so that a failure to set it is not taken for a fault in the
    // change that follows.
    QCOMPARE(tree.selectedIndex(), before);
    QSignalSpy spy(&tree, &TreeView::selectionChanged);

    tree.setSelectedIndex(target);
    QCOMPARE(tree.selectedIndex(), after);
    QCOMPARE(spy.count(), fired);
}

void TestTreeView::rebuildingIsSilent()
{
    TreeView tree;
    fillTwoGroups(tree);
    tree.setSelectedIndex(5);
    // This one spy watches the add, the removal and the refill. The selection goes from 6 to -1 in
    // removeAll without a signal, so code listening to selectionChanged does not hear of a
    // rebuild.
    QSignalSpy spy(&tree, &TreeView::selectionChanged);

    // A child added before the selection moves the selection's index along.
    tree.addItem(0, QStringLiteral("a4"), 2, 3, 4);
    QCOMPARE(tree.selectedIndex(), 6);
    QCOMPARE(tree.text(6), QStringLiteral("b1"));

    // Index 7 is b2 by now, since a4 moved every item of B along by one. The kept index outlives
    // its item, as a view or an accessibility client might hold one across a rebuild.
    const QModelIndex kept = tree.modelIndex(7);
    tree.removeAll();
    QCOMPARE(tree.count(), 0);
    QCOMPARE(tree.selectedIndex(), -1);
    // An index kept from before names nothing now.
    QCOMPARE(tree.itemOf(kept), -1);
    QVERIFY(tree.visualRect(kept).isEmpty());
    // There is no result to compare; the call only has to return without touching the item that is
    // gone.
    tree.scrollTo(kept);
    fillTwoGroups(tree);
    QCOMPARE(spy.count(), 0);

    // The rebuilt tree reports the first selection again.
    tree.setSelectedIndex(5);
    QCOMPARE(spy.count(), 1);
}

void TestTreeView::focusDoesNotSelect()
{
    // Keyboard focus needs an active window, which is why this test waits for activation and not
    // just exposure. The window owns the tree and deletes it.
    QWidget window;
    auto* tree = new TreeView(&window);
    fillTwoGroups(*tree);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy spy(tree, &TreeView::selectionChanged);

    tree->setFocus(Qt::TabFocusReason);
    QVERIFY(tree->hasFocus());
    QCOMPARE(tree->selectedIndex(), -1);
    // The selection model is asked as well as selectedIndex, so a row that is highlighted on
    // screen but not reported would fail too.
    QVERIFY(!tree->selectionModel()->hasSelection());
    QCOMPARE(spy.count(), 0);
}

void TestTreeView::focusShowsInTheFrame()
{
    QWidget window;
    auto* tree = new TreeView(&window);
    tree->setGeometry(0, 0, 120, 100);
    fillTwoGroups(*tree);
    // A second widget gives the focus somewhere to go, so the tree can be grabbed both with and
    // without it.
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 110, 120, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::OtherFocusReason);
    QVERIFY(!tree->hasFocus());
    const QImage unfocused = tree->grab().toImage();
    const QColor highlight = tree->palette().color(QPalette::Highlight);
    // If the edge already had the highlight colour without focus, the comparisons further down
    // would pass whether or not focus is drawn.
    QVERIFY(unfocused.pixelColor(0, 50) != highlight);

    // Even with no item current, the frame tells that the keys go to the tree.
    tree->setFocus(Qt::TabFocusReason);
    QVERIFY(tree->hasFocus());
    const QImage focused = tree->grab().toImage();
    // One point about the middle of each side of the 120 by 100 widget: the last column is 119 and
    // the last row 99.
    for (const QPoint& edge : {QPoint(0, 50), QPoint(60, 0), QPoint(119, 50), QPoint(60, 99)})
        QCOMPARE(focused.pixelColor(edge), highlight);

    other->setFocus(Qt::OtherFocusReason);
    QCOMPARE(tree->grab().toImage().pixelColor(0, 50), unfocused.pixelColor(0, 50));
}

void TestTreeView::selectedPictureShownWhileSelected()
{
    TreeView tree;
    const QVector<QIcon> pictures = ui::Pictures::treePictures();
    tree.setPictures(pictures);
    fillTwoGroups(tree);
    // QIcon has no equality operator, so icons are told apart by cacheKey, which copies of one
    // icon share. The icon is read through the model's decoration role, the same way painting asks
    // for it.
    const auto pictureKey = [&tree](int group, int child) {
        const QVariant value =
            tree.model()->data(modelIndexOf(tree, group, child), Qt::DecorationRole);
        return value.value<QIcon>().cacheKey();
    };

    // The first picture number given to addItem is for an unselected item and the second for the
    // selected one: groups use 1 and 0, leaves 2 and 3.
    QCOMPARE(pictureKey(0, -1), pictures[1].cacheKey());
    QCOMPARE(pictureKey(1, 0), pictures[2].cacheKey());

    tree.setSelectedIndex(5);
    QCOMPARE(pictureKey(1, 0), pictures[3].cacheKey());
    QCOMPARE(pictureKey(1, 1), pictures[2].cacheKey());

    // Moving the selection has to change two items at once: A takes its selected picture and b1
    // goes back to its plain one.
    tree.setSelectedIndex(0);
    QCOMPARE(pictureKey(0, -1), pictures[0].cacheKey());
    QCOMPARE(pictureKey(1, 0), pictures[2].cacheKey());

    // A number outside the list shows none, however it is kept.
    for (const int number : {-1, 4, 14, 15, 16, 200}) {
        // Both picture numbers get the same value, so there is no valid one to fall back on when
        // the item is selected.
        TreeView other;
        other.setPictures(pictures);
        other.addItem(-1, QStringLiteral("x"), number, number, 0);
        other.setSelectedIndex(0);
        QVERIFY2(other.model()->data(other.modelIndex(0), Qt::DecorationRole).isNull(),
                 qPrintable(QString::number(number)));
    }
}

void TestTreeView::userCannotClearSelection_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("Ctrl+click") << false;
    QTest::newRow("Ctrl+Space") << true;
}

void TestTreeView::userCannotClearSelection()
{
    QFETCH(bool, byKeyboard);
    TreeView tree;
    fillTwoGroups(tree);
    tree.expand(4);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setSelectedIndex(5);
    QSignalSpy spy(&tree, &TreeView::selectionChanged);

    // In Qt's item views with single selection, Ctrl with a click or Space on the selected row
    // normally deselects it. Here neither may leave the tree without a selection, and no signal
    // may report a change.
    if (byKeyboard) {
        QTest::keyClick(&tree, Qt::Key_Space, Qt::ControlModifier);
    } else {
        const QRect rect = tree.visualRect(modelIndexOf(tree, 1, 0));
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, rect.center());
    }
    QCOMPARE(tree.selectedIndex(), 5);
    QCOMPARE(spy.count(), 0);

    // Ctrl+click on another item still moves the selection there.
    const QRect other = tree.visualRect(modelIndexOf(tree, 1, 1));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, other.center());
    QCOMPARE(tree.selectedIndex(), 6);
    QCOMPARE(spy.count(), 1);
}

void TestTreeView::cutTextShowsAsTooltip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tooltip");
    const QString whole = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");
    QTest::newRow("cut") << whole << whole;
    QTest::newRow("fits") << QStringLiteral("山药") << QString();
}

void TestTreeView::cutTextShowsAsTooltip()
{
    QFETCH(QString, name);
    QFETCH(QString, tooltip);
    TreeView tree;
    // At this width the twenty-character name does not fit its row while the two-character one
    // does; changing the width can turn the first case into the second.
    tree.resize(168, 200);
    const int group = tree.addItem(-1, QStringLiteral("A"), 1, 0, 1);
    tree.addItem(group, name, 2, 3, 1);
    tree.expand(group);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QToolTip::hideText();

    const QPoint at = tree.visualRect(modelIndexOf(tree, 0, 0)).center();
    // Sending the help event directly spares the wait for the hover delay. It carries the position
    // twice, in viewport coordinates to find the item and in screen coordinates to place the tip.
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &help);
    // A hidden tip counts as an empty text, so one comparison covers both the row that expects a
    // tip and the row that expects none.
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tooltip);
}

void TestTreeView::buildMapsIndicesAtCategoryBoundaries_data()
{
    // Names per category, built from stored bytes in one Build item by item,
    // or made apart as TwoLevels and put in.
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<bool>("twoLevels");

    // Empty categories put two top-level items side by side. For sizes 0, 3, 0, 2, 0 the
    // categories stand at 0, 1, 5, 6 and 9, so a mapping that assumes at least one name per
    // category goes wrong at once.
    const QList<std::pair<const char*, QList<int>>> trees{
        {"one of each", {1, 1, 1}},
        {"empty first, middle and last", {0, 3, 0, 2, 0}},
        {"one large category between small ones", {1, 500, 1}},
    };
    // Every list of sizes runs by both routes against the same expected values, so the two ways of
    // filling the tree cannot drift apart.
    for (const auto& [name, sizes] : trees) {
        QTest::addRow("%s, item by item", name) << sizes << false;
        QTest::addRow("%s, two levels", name) << sizes << true;
    }
}

void TestTreeView::buildMapsIndicesAtCategoryBoundaries()
{
    QFETCH(QList<int>, sizes);
    QFETCH(bool, twoLevels);

    TreeView tree;
    // What was there before goes either way.
    tree.addItem(-1, QStringLiteral("old"), 1, 0, 99);
    tree.setSelectedIndex(0);
    QStringList expected;
    QList<int> parents;
    QList<int> data;
    // Some rows go beyond both of these numbers, with five categories or 502 names, and still
    // expect every item to arrive.
    TreeView::TwoLevels made(4, 16);
    // Before any top-level item, a child has no place and is not made.
    made.addChild("stray", 2, 3, -1);
    {
        // The Build object lives until the end of this block, and all checks come after it, once
        // the tree is in its finished state.
        const TreeView::Build build(tree);
        tree.removeAll();
        for (int c = 0; c < sizes.size(); ++c) {
            const std::string category = "C" + std::to_string(c);
            // The number of items listed so far is the display index the category is about to get,
            // and the names added next use it as their parent.
            const int at = expected.size();
            if (twoLevels)
                made.addTop(category, 1, 0, c);
            else
                tree.addStoredItem(-1, category, 1, 0, c);
            expected << QString::fromStdString(category);
            parents << -1;
            data << c;
            for (int n = 0; n < sizes[c]; ++n) {
                const std::string name = "n" + std::to_string(c) + "." + std::to_string(n);
                if (twoLevels)
                    made.addChild(name, 2, 3, n);
                else
                    tree.addStoredItem(at, name, 2, 3, n);
                expected << QString::fromStdString(name);
                parents << at;
                data << n;
            }
            // With two levels the items go in only with putItems, after this loop, yet the checks
            // further down expect each category to be open by either route.
            tree.expand(at);
        }
        if (twoLevels)
            tree.putItems(made.take());
    }
    // The old item was selected at index 0, which a new category now holds. The selection must not
    // pass to it just because the number is the same.
    QCOMPARE(tree.selectedIndex(), -1);
    // The view's own structure, each index's text and parent, and the way back
    // from a model index to the display index all agree.
    QCOMPARE(displayOrder(tree), expected);
    QCOMPARE(tree.count(), expected.size());
    for (int i = 0; i < tree.count(); ++i) {
        QCOMPARE(tree.text(i), expected[i]);
        QCOMPARE(tree.parent(i), parents[i]);
        QCOMPARE(tree.itemData(i), data[i]);
        QCOMPARE(tree.modelIndex(i).data().toString(), expected[i]);
        if (parents[i] == -1)
            QVERIFY(tree.isExpanded(i));
        else
            QCOMPARE(tree.modelIndex(i).parent(), tree.modelIndex(parents[i]));
    }
    // Selecting each boundary item (a category, its last name, the next category)
    // selects exactly that row of the view.
    for (int i = 0; i < tree.count(); ++i) {
        // For sizes 1, 500, 1 this picks indices 0, 1, 2, 502, 503 and 504 and skips the 499 names
        // between, where a shift in the mapping would show no differently.
        const bool boundary = parents[i] == -1 || i + 1 == tree.count() || parents[i + 1] == -1;
        if (!boundary)
            continue;
        tree.setSelectedIndex(i);
        QCOMPARE(tree.selectedIndex(), i);
        // Comparing the whole list also proves that the row selected in the round before has been
        // let go.
        QCOMPARE(tree.selectionModel()->selectedIndexes(), QModelIndexList{tree.modelIndex(i)});
    }
    QVERIFY(!tree.modelIndex(tree.count()).isValid());
}

namespace {

// Shows each byte as two hex digits: what painting receives, byte for byte.
QString hexDecoder(std::string_view bytes)
{
    // The length is passed on explicitly, so a zero byte is shown as 00 and does not end the text.
    // Hex digits are plain ASCII, so the Latin-1 conversion cannot change them.
    return QString::fromLatin1(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex());
}

} // namespace

void TestTreeView::storedBytesReachPaintingWhole()
{
    // Not GBK: a lead byte without its trail, a lone 0x80 and a zero byte.
    const std::string broken("\x81 \x80\x00\xFF", 5);
    TreeView tree;
    // With the decoder in place, whatever reaches it can be read back from the item text.
    tree.setDecoder(&hexDecoder);
    {
        const TreeView::Build build(tree);
        const int group = tree.addStoredItem(-1, broken, 1, 0, 1);
        // This length is given too, so the view covers just the two bytes and no terminator.
        tree.addStoredItem(group, std::string_view("\xB2\xE8", 2), 2, 3, 2);
        tree.expand(group);
    }
    // Five bytes give ten digits, with the space as 20. Text cut off at the zero byte would read
    // 812080, and replaced bytes would not read 81 or ff.
    QCOMPARE(tree.modelIndex(0).data().toString(), QStringLiteral("81208000ff"));
    QCOMPARE(tree.text(0), QStringLiteral("81208000ff"));
    QCOMPARE(tree.modelIndex(1).data().toString(), QStringLiteral("b2e8"));
    // Setting a text replaces what is shown and leaves the other items alone.
    tree.setText(1, QStringLiteral("茶"));
    // The text comes back as it was set and not as hex digits, so a text given as a QString does
    // not go through the decoder.
    QCOMPARE(tree.text(1), QStringLiteral("茶"));
    QCOMPARE(tree.text(0), QStringLiteral("81208000ff"));
}

void TestTreeView::rowsFollowWhatIsOpen()
{
    // Categories of 3, 0, 40 and 2 names; the first and third open.
    const QList<int> sizes{3, 0, 40, 2};
    TreeView tree;
    tree.resize(168, 200);
    // Display indices of the categories, which come out as 0, 4, 5 and 46. They stay right because
    // items are only added at the end.
    QList<int> tops;
    {
        const TreeView::Build build(tree);
        for (int c = 0; c < sizes.size(); ++c) {
            tops << tree.addItem(-1, QStringLiteral("C%1").arg(c), 1, 0, c);
            for (int n = 0; n < sizes[c]; ++n)
                tree.addItem(tops.last(), QStringLiteral("n%1.%2").arg(c).arg(n), 2, 3, n);
        }
        tree.expand(tops[0]);
        tree.expand(tops[2]);
    }
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    // Each shown item, brought on screen, stands where the view finds it, and
    // the row below it holds the next shown item; closed ones have no place.
    QList<int> shown;
    for (int i = 0; i < tree.count(); ++i) {
        if (tree.parent(i) == -1 || tree.isExpanded(tree.parent(i)))
            shown << i;
    }
    // Four categories, always shown, plus the names of the two open ones. Only the two names of
    // the last category, 47 and 48, are left out.
    QCOMPARE(shown.size(), 4 + 3 + 40);
    for (int k = 0; k < shown.size(); ++k) {
        const QModelIndex at = tree.modelIndex(shown[k]);
        // Scrolling has to come before visualRect, because the rectangle is in viewport
        // coordinates and moves with the scroll position. The 47 rows do not fit the height set
        // above.
        tree.scrollTo(at);
        const QRect place = tree.visualRect(at);
        QVERIFY2(tree.viewport()->rect().contains(place.center()), qPrintable(tree.text(shown[k])));
        QCOMPARE(tree.indexAt(place.center()), at);
        // One row height below the centre is the middle of the next row. When the item sits at the
        // bottom edge that point lies outside the viewport, and the check is left out.
        const QPoint below = place.center() + QPoint(0, place.height());
        if (k + 1 < shown.size() && tree.viewport()->rect().contains(below))
            QCOMPARE(tree.indexAt(below), tree.modelIndex(shown[k + 1]));
    }
    for (int i = 0; i < tree.count(); ++i) {
        if (!shown.contains(i))
            QVERIFY2(tree.visualRect(tree.modelIndex(i)).isEmpty(), qPrintable(tree.text(i)));
    }

    // Keys move over the shown rows only; the selection stays on screen.
    tree.setFocus();
    tree.setSelectedIndex(0);
    // End must stop at category C3, index 46, and not at the last item of the tree, 48, which is
    // hidden in it.
    QTest::keyClick(&tree, Qt::Key_End);
    QCOMPARE(tree.selectedIndex(), shown.last());
    QVERIFY(tree.viewport()->rect().contains(tree.visualRect(tree.modelIndex(shown.last())).center()));
    QTest::keyClick(&tree, Qt::Key_Home);
    QCOMPARE(tree.selectedIndex(), 0);
    QTest::keyClick(&tree, Qt::Key_PageDown);
    // Counts the whole rows that fit, rounding down: 198 pixels with rows of 20 would make 9, and
    // Page Down from the first row would land on shown row 9.
    const int page = tree.viewport()->height() / tree.visualRect(tree.modelIndex(0)).height();
    QCOMPARE(tree.selectedIndex(), shown[page]);
    QVERIFY(tree.viewport()->rect().contains(tree.visualRect(tree.modelIndex(shown[page])).center()));
}

void TestTreeView::keysAndClicksOpenAndClose_data()
{
    // fillTwoGroups: 0 A, 1-3 a1..a3, 4 B, 5-7 b1..b3. Both open unless `closed`.
    QTest::addColumn<QList<int>>("closed");
    QTest::addColumn<int>("selected");
    // A single word is the name of a key, looked up in a table by the test; the longer ones are
    // handled one by one there. A new action needs an entry in one of the two places.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("after");
    QTest::addColumn<QList<int>>("closedAfter");

    QTest::newRow("Left closes an open category") << QList<int>{} << 0 << "Left" << 0
                                                  << QList<int>{0};
    QTest::newRow("Left on a name goes to its category") << QList<int>{} << 6 << "Left" << 4
                                                         << QList<int>{};
    QTest::newRow("Right opens a closed category") << QList<int>{4} << 4 << "Right" << 4
                                                   << QList<int>{};
    QTest::newRow("Right on an open category goes to its first name")
        << QList<int>{} << 4 << "Right" << 5 << QList<int>{};
    QTest::newRow("minus closes") << QList<int>{} << 4 << "Minus" << 4 << QList<int>{4};
    QTest::newRow("plus opens") << QList<int>{0} << 0 << "Plus" << 0 << QList<int>{};
    QTest::newRow("Down skips a closed category's names") << QList<int>{0} << 0 << "Down" << 4
                                                          << QList<int>{0};
    // Closing A by its arrow leaves a2 selected though it has no row any more. Down then has to
    // count from where a2 was and reach the next shown row, B.
    QTest::newRow("Down from a name hidden in a closed category")
        << QList<int>{} << 2 << "close A, Down" << 4 << QList<int>{0};
    // The selected name b2 disappears with its category, yet the selection does not climb to B.
    QTest::newRow("a click on the arrow closes, the selection stays")
        << QList<int>{} << 6 << "click B's arrow" << 6 << QList<int>{4};
    QTest::newRow("a double click on a category opens it")
        << QList<int>{0} << 5 << "double-click A" << 0 << QList<int>{};
    // Plain Left on the open B would close it, so both the selection and the open state have to
    // stay as they were.
    QTest::newRow("Alt+Left is left to the window") << QList<int>{} << 4 << "Alt+Left" << 4
                                                    << QList<int>{};
}

void TestTreeView::keysAndClicksOpenAndClose()
{
    QFETCH(QList<int>, closed);
    QFETCH(int, selected);
    QFETCH(QString, action);
    QFETCH(int, after);
    QFETCH(QList<int>, closedAfter);

    TreeView tree;
    tree.resize(168, 300);
    fillTwoGroups(tree);
    for (const int top : {0, 4}) {
        if (!closed.contains(top))
            tree.expand(top);
    }
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setFocus();
    tree.setSelectedIndex(selected);

    // The rectangle of a category starts to the right of its arrow, so half of its left edge is a
    // point in the arrow's strip, level with the middle of the row.
    const auto arrowOf = [&tree](int top) {
        const QRect place = tree.visualRect(tree.modelIndex(top));
        return QPoint(place.left() / 2, place.center().y());
    };
    if (action == QStringLiteral("close A, Down")) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, arrowOf(0));
        QTest::keyClick(&tree, Qt::Key_Down);
    } else if (action == QStringLiteral("click B's arrow")) {
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, arrowOf(4));
    } else if (action == QStringLiteral("double-click A")) {
        // After the plain click and the double click A has to be open; if both of them switched
        // it, it would end up closed again.
        const QPoint at = tree.visualRect(tree.modelIndex(0)).center();
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
    } else if (action == QStringLiteral("Alt+Left")) {
        QTest::keyClick(&tree, Qt::Key_Left, Qt::AltModifier);
    } else {
        const QHash<QString, Qt::Key> keys{{QStringLiteral("Left"), Qt::Key_Left},
                                           {QStringLiteral("Right"), Qt::Key_Right},
                                           {QStringLiteral("Plus"), Qt::Key_Plus},
                                           {QStringLiteral("Minus"), Qt::Key_Minus},
                                           {QStringLiteral("Down"), Qt::Key_Down}};
        // Looking up a missing name in a QHash gives a default key and no error, so a misspelt
        // action would otherwise press a meaningless key.
        QVERIFY(keys.contains(action));
        QTest::keyClick(&tree, keys[action]);
    }
    QCOMPARE(tree.selectedIndex(), after);
    // Filled in the order 0, 4, so the lists in the data rows have to name closed groups in
    // ascending order.
    QList<int> closedNow;
    for (const int top : {0, 4}) {
        if (!tree.isExpanded(top))
            closedNow << top;
    }
    QCOMPARE(closedNow, closedAfter);
    // What is open decides what is shown.
    QCOMPARE(tree.visualRect(tree.modelIndex(5)).isEmpty(), closedAfter.contains(4));
}

void TestTreeView::assistiveToolsReadShownRows()
{
    QWidget window;
    auto* tree = new TreeView(&window);
    tree->setGeometry(0, 0, 168, 300);
    tree->setAccessibleName(QStringLiteral("树"));
    fillTwoGroups(*tree);
    tree->expand(0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    tree->setFocus();
    tree->setSelectedIndex(2);

    // Qt keeps the interface in its accessibility cache and owns it, so the test does not delete
    // it.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tree);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Tree);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("树"));
    // A open, B closed: its names are not rows.
    const QStringList rows{"A", "a1", "a2", "a3", "B"};
    QCOMPARE(face->childCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row) {
        // Children are counted by shown row, not by display index. The two agree here because only
        // B, the last group, is closed.
        QAccessibleInterface* item = face->child(row);
        QVERIFY(item);
        QCOMPARE(item->role(), QAccessible::TreeItem);
        QCOMPARE(item->text(QAccessible::Name), rows[row]);
        QCOMPARE(face->indexOfChild(item), row);
        QCOMPARE(item->state().selected, row == 2);
        // Both rect and childAt use screen coordinates, so the centre of an item must lead back to
        // it. Comparing pointers also requires the same row to give the same object each time.
        QCOMPARE(face->childAt(item->rect().center().x(), item->rect().center().y()), item);
    }
    QCOMPARE(face->focusChild(), face->child(2));
    QVERIFY(face->child(0)->state().expanded);
    QVERIFY(face->child(4)->state().collapsed);
    QVERIFY(!face->child(1)->state().expandable);
    QVERIFY(!face->child(rows.size()));

    // Opening B makes its names rows; a rebuilt tree is read afresh.
    tree->expand(4);
    QCOMPARE(face->childCount(), 8);
    QCOMPARE(face->child(5)->text(QAccessible::Name), QStringLiteral("b1"));
    // This is a1 in row 1. After the rebuild row 1 exists again as c1, so the old object has to
    // belong to the item and not to the row number, or it would silently describe another item.
    QAccessibleInterface* before = face->child(1);
    {
        const TreeView::Build build(*tree);
        tree->removeAll();
        const int top = tree->addItem(-1, QStringLiteral("C"), 1, 0, 0);
        tree->addItem(top, QStringLiteral("c1"), 2, 3, 1);
        tree->expand(top);
    }
    // The object is still called after its item is gone: a client that kept it must be able to ask
    // and be told that it is no longer valid.
    QVERIFY(!before->isValid());
    QCOMPARE(face->childCount(), 2);
    QCOMPARE(face->child(1)->text(QAccessible::Name), QStringLiteral("c1"));
}

void TestTreeView::typingSelectsAShownRow_data()
{
    // fillTwoGroups with B closed: rows A, a1, a2, a3, B.
    QTest::addColumn<int>("selected");
    // A leading "im:" marks text sent by an input method; the rest is what is committed. Other
    // values are typed key by key.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("after");

    QTest::newRow("a category below, from a name") << 1 << "b" << 4;
    QTest::newRow("letters typed together") << 0 << "a3" << 3;
    QTest::newRow("round to the top") << 4 << "a" << 0;
    // The search begins below the current row, so from a1 the letter a finds a2 even though a1
    // itself would match.
    QTest::newRow("the same letter again moves on") << 1 << "a" << 2;
    // "b" finds B; "b2" then finds nothing shown and the selection stays.
    QTest::newRow("a closed category's names are not found") << 0 << "b2" << 4;
    // The capital A first moves from A to a1, and with the 2 added the search reads A2 and reaches
    // a2, index 2.
    QTest::newRow("case does not matter") << 0 << "A2" << 2;
    // Committed by an input method, as Chinese is typed.
    QTest::newRow("through an input method") << 0 << "im:a3" << 3;
}

void TestTreeView::typingSelectsAShownRow()
{
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(int, after);

    TreeView tree;
    fillTwoGroups(tree);
    tree.expand(0);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    tree.setFocus();
    tree.setSelectedIndex(selected);
    QSignalSpy spy(&tree, &TreeView::selectionChanged);
    if (typed.startsWith(QStringLiteral("im:"))) {
        // The commit arrives as one event with the whole text and without key presses, so a search
        // that listens only to keys would miss it. The three characters of the mark are cut off
        // first.
        QInputMethodEvent committed;
        committed.setCommitString(typed.mid(3));
        QApplication::sendEvent(&tree, &committed);
    } else {
        // The keys follow each other without a pause, so the letters join into one search and are
        // not taken as separate ones.
        QTest::keyClicks(&tree, typed);
    }
    QCOMPARE(tree.selectedIndex(), after);
    // Only whether a signal came is checked, not how many: typing two letters may move the
    // selection at each of them, as "b" already does before the 2 in "b2".
    QCOMPARE(spy.isEmpty(), after == selected);
}

// Like the tool bar tests, this defines its own main, so the two files cannot be linked into one
// program.
QTEST_MAIN(TestTreeView)
#include "TestTreeView.moc"
