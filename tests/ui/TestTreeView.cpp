#include "Pictures.h"
#include "TreeView.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

using ui::TreeView;

namespace {

// Texts of the items in display order, read through the model as the view does.
QStringList displayOrder(const TreeView& tree)
{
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
        const int parent = tree.addItem(-1, group, 1, 0, 0);
        for (int leaf = 1; leaf <= 3; ++leaf)
            tree.addItem(parent, group.toLower() + QString::number(leaf), 2, 3, leaf);
    }
}

QModelIndex modelIndexOf(const TreeView& tree, int group, int child)
{
    const QModelIndex top = tree.model()->index(group, 0);
    return child < 0 ? top : tree.model()->index(child, 0, top);
}

} // namespace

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
};

void TestTreeView::indicesFollowDisplayOrder_data()
{
    // Each add is (parent index, text); its itemData is its position in the list.
    QTest::addColumn<QList<int>>("parents");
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
    QTest::newRow("child added to an earlier group")
        << QList<int>{-1, 0, -1, 2, 0} << QStringList{"A", "a1", "B", "b1", "a2"}
        << QList<int>{0, 1, 2, 3, 2} << QStringList{"A", "a1", "a2", "B", "b1"}
        << QList<int>{-1, 0, 0, -1, 3} << QList<int>{0, 1, 4, 2, 3};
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
    QCOMPARE(tree.parent(index), -1);
    QCOMPARE(tree.text(index), QString());
}

void TestTreeView::setTextAndExpandTouchOnlyThatItem()
{
    TreeView tree;
    fillTwoGroups(tree);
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
    QCOMPARE(tree.count(), 8);
    tree.expand(1);
    QVERIFY(!tree.isExpanded(1));

    // A group opened in the view stays open, and its children stay where the
    // view shows them, while an earlier group grows.
    tree.expand(4);
    tree.setSelectedIndex(6);
    QCOMPARE(tree.addItem(0, QStringLiteral("a4"), 2, 3, 4), 4);
    QVERIFY(tree.QTreeView::isExpanded(tree.modelIndex(5)));
    QVERIFY(!tree.QTreeView::isExpanded(tree.modelIndex(0)));
    QCOMPARE(tree.selectedIndex(), 7);
    QCOMPARE(tree.currentIndex(), tree.modelIndex(7));
    QCOMPARE(tree.currentIndex().data().toString(), QStringLiteral("b2"));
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
    tree.expand(4);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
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
    QSignalSpy spy(&tree, &TreeView::selectionChanged);

    // A child added before the selection moves the selection's index along.
    tree.addItem(0, QStringLiteral("a4"), 2, 3, 4);
    QCOMPARE(tree.selectedIndex(), 6);
    QCOMPARE(tree.text(6), QStringLiteral("b1"));

    tree.removeAll();
    QCOMPARE(tree.count(), 0);
    QCOMPARE(tree.selectedIndex(), -1);
    fillTwoGroups(tree);
    QCOMPARE(spy.count(), 0);

    // The rebuilt tree reports the first selection again.
    tree.setSelectedIndex(5);
    QCOMPARE(spy.count(), 1);
}

void TestTreeView::focusDoesNotSelect()
{
    QWidget window;
    auto* tree = new TreeView(&window);
    fillTwoGroups(*tree);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy spy(tree, &TreeView::selectionChanged);

    tree->setFocus(Qt::TabFocusReason);
    QVERIFY(tree->hasFocus());
    QCOMPARE(tree->selectedIndex(), -1);
    QVERIFY(!tree->selectionModel()->hasSelection());
    QCOMPARE(spy.count(), 0);
}

void TestTreeView::focusShowsInTheFrame()
{
    QWidget window;
    auto* tree = new TreeView(&window);
    tree->setGeometry(0, 0, 120, 100);
    fillTwoGroups(*tree);
    auto* other = new QLineEdit(&window);
    other->setGeometry(0, 110, 120, 20);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus(Qt::OtherFocusReason);
    QVERIFY(!tree->hasFocus());
    const QImage unfocused = tree->grab().toImage();
    const QColor highlight = tree->palette().color(QPalette::Highlight);
    QVERIFY(unfocused.pixelColor(0, 50) != highlight);

    // Even with no item current, the frame tells that the keys go to the tree.
    tree->setFocus(Qt::TabFocusReason);
    QVERIFY(tree->hasFocus());
    const QImage focused = tree->grab().toImage();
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
    const auto pictureKey = [&tree](int group, int child) {
        const QVariant value =
            tree.model()->data(modelIndexOf(tree, group, child), Qt::DecorationRole);
        return value.value<QIcon>().cacheKey();
    };

    QCOMPARE(pictureKey(0, -1), pictures[1].cacheKey());
    QCOMPARE(pictureKey(1, 0), pictures[2].cacheKey());

    tree.setSelectedIndex(5);
    QCOMPARE(pictureKey(1, 0), pictures[3].cacheKey());
    QCOMPARE(pictureKey(1, 1), pictures[2].cacheKey());

    tree.setSelectedIndex(0);
    QCOMPARE(pictureKey(0, -1), pictures[0].cacheKey());
    QCOMPARE(pictureKey(1, 0), pictures[2].cacheKey());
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
    tree.resize(168, 200);
    const int group = tree.addItem(-1, QStringLiteral("A"), 1, 0, 1);
    tree.addItem(group, name, 2, 3, 1);
    tree.expand(group);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QToolTip::hideText();

    const QPoint at = tree.visualRect(modelIndexOf(tree, 0, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree.viewport(), &help);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tooltip);
}

void TestTreeView::buildMapsIndicesAtCategoryBoundaries_data()
{
    // Names per category, built from stored bytes in one Build item by item,
    // or made apart as TwoLevels and put in.
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<bool>("twoLevels");

    const QList<std::pair<const char*, QList<int>>> trees{
        {"one of each", {1, 1, 1}},
        {"empty first, middle and last", {0, 3, 0, 2, 0}},
        {"one large category between small ones", {1, 500, 1}},
    };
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
    TreeView::TwoLevels made(4, 16);
    // Before any top-level item, a child has no place and is not made.
    made.addChild("stray", 2, 3, -1);
    {
        const TreeView::Build build(tree);
        tree.removeAll();
        for (int c = 0; c < sizes.size(); ++c) {
            const std::string category = "C" + std::to_string(c);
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
            tree.expand(at);
        }
        if (twoLevels)
            tree.putItems(made.take());
    }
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
        const bool boundary = parents[i] == -1 || i + 1 == tree.count() || parents[i + 1] == -1;
        if (!boundary)
            continue;
        tree.setSelectedIndex(i);
        QCOMPARE(tree.selectedIndex(), i);
        QCOMPARE(tree.selectionModel()->selectedIndexes(), QModelIndexList{tree.modelIndex(i)});
    }
    QVERIFY(!tree.modelIndex(tree.count()).isValid());
}

namespace {

// Shows each byte as two hex digits: what painting receives, byte for byte.
QString hexDecoder(std::string_view bytes)
{
    return QString::fromLatin1(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toHex());
}

} // namespace

void TestTreeView::storedBytesReachPaintingWhole()
{
    // Not GBK: a lead byte without its trail, a lone 0x80 and a zero byte.
    const std::string broken("\x81 \x80\x00\xFF", 5);
    TreeView tree;
    tree.setDecoder(&hexDecoder);
    {
        const TreeView::Build build(tree);
        const int group = tree.addStoredItem(-1, broken, 1, 0, 1);
        tree.addStoredItem(group, std::string_view("\xB2\xE8", 2), 2, 3, 2);
        tree.expand(group);
    }
    QCOMPARE(tree.modelIndex(0).data().toString(), QStringLiteral("81208000ff"));
    QCOMPARE(tree.text(0), QStringLiteral("81208000ff"));
    QCOMPARE(tree.modelIndex(1).data().toString(), QStringLiteral("b2e8"));
    // Setting a text replaces what is shown and leaves the other items alone.
    tree.setText(1, QStringLiteral("茶"));
    QCOMPARE(tree.text(1), QStringLiteral("茶"));
    QCOMPARE(tree.text(0), QStringLiteral("81208000ff"));
}

QTEST_MAIN(TestTreeView)
#include "TestTreeView.moc"
