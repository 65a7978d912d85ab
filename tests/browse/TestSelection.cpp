/*
 * Clicks tree items through a real main window and checks what a selection does to the edit tool
 * bar, the recipe and food panels, the remembered state and the store's current record. Each test
 * makes its catalogues first, starts the window, may switch catalogue with a navigation button and
 * then clicks a row. Rows count category items as well as names, while records count entries from
 * 1, so the expected row and record numbers differ. Panels and buttons are dirtied before the
 * click, so that an unchanged value cannot pass for a result.
 */
#include "MainWindowHarness.h"
#include "ToolBar.h"
#include "TreeView.h"

#include <QTest>
#include <QToolButton>

using namespace harness;

namespace {

// Three entries whose every field names the catalogue they come from, so that
// reading the wrong catalogue or the wrong record shows.
Entries sample(const QString& alias)
{
    // For alias "data" and n = 2 the third field becomes "data 2 原料" with a second line under it,
    // so a panel that loses line breaks fails as well.
    auto entry = [&alias](const QString& category, const QString& name, int n) {
        const QString tag = QStringLiteral("%1 %2").arg(alias).arg(n);
        return Entry{category,
                     name,
                     tag + QStringLiteral(" 原料\n第二行"),
                     tag + QStringLiteral(" 制作"),
                     tag + QStringLiteral(" 服法"),
                     tag + QStringLiteral(" 功效")};
    };
    return {entry("甲类", "甲一", 1), entry("甲类", "甲二", 2), entry("乙类", "乙一", 3)};
}

// Gives null when the slot holds a widget that is not a QToolButton.
QToolButton* editButton(const MainWindowHarness& h, int index)
{
    return qobject_cast<QToolButton*>(h.controls().editToolBar->slotWidget(index));
}

} // namespace

class TestSelection final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data to get the rows for the test of the same name; it is
    // not run as a test itself.
    void editButtonStates_data();
    void editButtonStates();
    void categoryItemEmptiesPanels();
    void nameItemFillsPanel_data();
    void nameItemFillsPanel();
};

void TestSelection::editButtonStates_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<int>("row");
    // Button numbers in ascending order, because the test collects them by counting up and
    // compares whole lists.
    QTest::addColumn<QList<int>>("disabled");

    // Rows: 0 A, 1 a1, 2 a2, 3 a3, 4 B, 5 b1, 6 C (category only).
    const Entries tree{{"A", "a1"}, {"A", "a2"}, {"A", "a3"}, {"B", "b1"}, {"C", ""}};
    // In these rows button 4 is off on a category's first name, 5 on its last, 6 on both and 7 on
    // every name. So b1, first and last at once, gets 4, 5, 6 and 7. Button 3 goes off on the last
    // item of the tree.
    QTest::newRow("first category") << tree << 0 << QList<int>{4, 5, 6};
    QTest::newRow("first name of a category") << tree << 1 << QList<int>{4, 6, 7};
    QTest::newRow("middle name") << tree << 2 << QList<int>{7};
    QTest::newRow("last name of a category") << tree << 3 << QList<int>{5, 6, 7};
    QTest::newRow("category in the middle") << tree << 4 << QList<int>{4, 5, 6};
    QTest::newRow("only name of a category") << tree << 5 << QList<int>{4, 5, 6, 7};
    QTest::newRow("last item, a category without names") << tree << 6 << QList<int>{3, 4, 5, 6, 7};

    QTest::newRow("lone category-only record")
        << Entries{{"A", ""}} << 0 << QList<int>{3, 4, 5, 6, 7};
    QTest::newRow("only name, last item") << Entries{{"A", "x"}} << 1 << QList<int>{3, 4, 5, 6, 7};
    QTest::newRow("last name, last item")
        << Entries{{"A", "x"}, {"A", "y"}} << 2 << QList<int>{3, 5, 6, 7};
}

void TestSelection::editButtonStates()
{
    QFETCH(Entries, entries);
    QFETCH(int, row);
    QFETCH(QList<int>, disabled);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {}));
    QVERIFY(h.makeCatalogue("wdsj", entries));
    QVERIFY(h.start());
    // The rows under test are in "wdsj", which button 4 opens; the main catalogue stays empty.
    h.clickNavigation(4);

    // Every flag set beforehand, so that what the selection clears shows.
    ui::ToolBar* bar = h.controls().editToolBar;
    for (int button = 0; button <= 9; ++button) {
        bar->setButtonDisabled(button, true);
        bar->setButtonChecked(button, true);
    }
    QVERIFY(h.clickItem(row));
    QCOMPARE(h.state.savedSelection, row);

    QList<int> actual;
    for (int button = 1; button <= 9; ++button) {
        QToolButton* shown = editButton(h, button);
        QVERIFY(shown);
        if (!shown->isEnabled())
            actual << button;
        QVERIFY2(!shown->isChecked(), qPrintable(QString::number(button)));
    }
    QCOMPARE(actual, disabled);
    // 添加 is left alone.
    QVERIFY(!editButton(h, 0)->isEnabled());
    QVERIFY(editButton(h, 0)->isChecked());
}

void TestSelection::categoryItemEmptiesPanels()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    const Entries entries = sample("data");
    QVERIFY(h.makeCatalogue("data", entries));
    QVERIFY(h.start());

    // Rows are 0 甲类, 1 甲一, 2 甲二, 3 乙类, 4 乙一. Record 2 is entries[1], since the list counts from 0.
    QVERIFY(h.clickItem(2)); // 甲二, record 2
    QCOMPARE(h.recipePanel(), panelOrder(entries[1]));
    h.fillBoxes("旧");

    QVERIFY(h.clickItem(3)); // 乙类, whose item data is record 3
    QCOMPARE(h.recipePanel(), QStringList(6, QString()));
    QCOMPARE(h.foodPanel(), QStringList(6, QString()));
    // The saved row follows the click, but the record stays at 2: a category does not move the
    // store, even though its item carries record 3.
    QCOMPARE(h.state.savedSelection, 3);
    QCOMPARE(h.state.selectedRecord, 2);
    QCOMPARE(h.store.recordNumber(), 2);
}

void TestSelection::nameItemFillsPanel_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("alias");
    QTest::addColumn<bool>("foodPanel");

    QTest::newRow("main") << 1 << "data" << false;
    QTest::newRow("foods") << 2 << "swsj" << true;
    QTest::newRow("dishes") << 3 << "slys" << false;
    QTest::newRow("personal") << 4 << "wdsj" << false;
}

void TestSelection::nameItemFillsPanel()
{
    QFETCH(int, button);
    QFETCH(QString, alias);
    QFETCH(bool, foodPanel);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    // All four catalogues have the same names and differ only in the alias inside their texts, so
    // opening the wrong one shows in the panel.
    for (const QString each : {"data", "swsj", "slys", "wdsj"})
        QVERIFY(h.makeCatalogue(each, sample(each)));
    QVERIFY(h.start());
    h.clickNavigation(button);
    // Both panels are filled, so one must be overwritten and the other emptied by the click.
    h.fillBoxes("旧");

    QVERIFY(h.clickItem(4)); // 乙一, record 3
    const QStringList entry = panelOrder(sample(alias)[2]);
    const QStringList empty(6, QString());
    QCOMPARE(h.foodPanel(), foodPanel ? entry : empty);
    QCOMPARE(h.recipePanel(), foodPanel ? empty : entry);
    QCOMPARE(h.state.savedSelection, 4);
    QCOMPARE(h.state.selectedRecord, 3);
    QCOMPARE(h.store.alias(), alias.toStdString());
    QCOMPARE(h.store.recordNumber(), 3);
    // 下调 makes sense for a category only.
    QVERIFY(!editButton(h, 7)->isEnabled());
}

QTEST_MAIN(TestSelection)
#include "TestSelection.moc"
