#include "EditScript.h"

#include "ToolBar.h"

#include <QLineEdit>
#include <QTest>

using namespace harness;

namespace {

// Tree rows: 0 甲类, 1 甲一, 2 甲二.
const Entries base = sixFields({{"甲类", "甲一", "原料一"}, {"甲类", "甲二", "原料二"}});

// The edit buttons that can be clicked, by caption.
QStringList enabledButtons(const MainWindowHarness& h)
{
    const ui::ToolBar* bar = h.controls().editToolBar;
    QStringList enabled;
    for (int i = 0; i < bar->slotCount(); ++i) {
        if (!bar->isButtonDisabled(i))
            enabled << bar->caption(i);
    }
    return enabled;
}

QStringList allBoxes(const MainWindowHarness& h)
{
    QStringList texts;
    for (int n = 1; n <= 12; ++n)
        texts << h.box(n);
    return texts;
}

} // namespace

// What the panel and the edit toolbar show when nothing is selected: nothing,
// and only the buttons that need no selected item.
class TestNoSelection final : public QObject
{
    Q_OBJECT

private slots:
    void panelShowsNothingSelected_data();
    void panelShowsNothingSelected();
    void switchSetsTheBoxesOfTheCatalogueShown();
};

void TestNoSelection::panelShowsNothingSelected_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("refresh"); // 刷新 after the script

    QTest::newRow("the last item deleted") << "select 2; click 删除" << false;
    QTest::newRow("取消") << "select 2; click 编辑; cancel" << false;
    QTest::newRow("刷新") << "select 2" << true;
    QTest::newRow("a switch") << "select 2; switch 1; select 1; switch 4" << false;
    QTest::newRow("the same catalogue again") << "select 1; switch 4" << false;
}

void TestNoSelection::panelShowsNothingSelected()
{
    QFETCH(QString, script);
    QFETCH(bool, refresh);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    QVERIFY(editscript::run(h, script));
    if (refresh)
        h.clickToolbarSlot(2);

    QCOMPARE(h.selectedRow(), -1);
    QCOMPARE(allBoxes(h), QStringList(12, QString()));
    QCOMPARE(enabledButtons(h), (QStringList{"添加", "查询"}));

    // 添加 still works from there.
    QVERIFY(editscript::run(h, "click 添加; type 8 乙类; type 7 乙一; save"));
    QCOMPARE(MainWindowHarness::storedEntries("wdsj").last().mid(0, 2),
             (QStringList{"乙类", "乙一"}));
}

void TestNoSelection::switchSetsTheBoxesOfTheCatalogueShown()
{
    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    // 前插 greys the category box out, and 编辑 on a category the name box.
    QVERIFY(editscript::run(h, "select 2; click 前插"));
    QVERIFY(!h.controls().boxes[8]->isEnabled());

    // Nothing is being edited in the main catalogue: both boxes show text.
    QVERIFY(editscript::run(h, "switch 1; select 1"));
    QVERIFY(h.controls().boxes[7]->isEnabled());
    QVERIFY(h.controls().boxes[8]->isEnabled());
    QCOMPARE(h.box(7), QStringLiteral("主一"));

    // The switch ended the session: back in the personal catalogue nothing
    // is being edited and nothing is selected.
    QVERIFY(editscript::run(h, "switch 4"));
    QVERIFY(h.controls().boxes[8]->isEnabled());
    QVERIFY(!h.state.editSession);
    QCOMPARE(enabledButtons(h), (QStringList{"添加", "查询"}));
    QVERIFY(editscript::run(h, "select 0; click 编辑"));
    QVERIFY(!h.controls().boxes[7]->isEnabled());
    QVERIFY(editscript::run(h, "switch 3"));
    QVERIFY(h.controls().boxes[7]->isEnabled());
}

QTEST_MAIN(TestNoSelection)
#include "TestNoSelection.moc"
