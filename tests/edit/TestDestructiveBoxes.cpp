#include "EditScript.h"

#include "Dialogs.h"
#include "StoreFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace harness;

namespace {

// Tree rows: 0 甲类, 1 甲一, 2 甲二.
const Entries base = sixFields({{"甲类", "甲一"}, {"甲类", "甲二"}});

} // namespace

// Boxes whose Yes destroys data, shown for real and answered by a key: Enter
// and Esc both answer 否, so that a key pressed out of habit deletes nothing.
class TestDestructiveBoxes final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void keyAnswersNo_data();
    void keyAnswersNo();
};

void TestDestructiveBoxes::cleanup()
{
    ui::Dialogs::setTestMode(true);
}

void TestDestructiveBoxes::keyAnswersNo_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("command"); // an edit-toolbar caption, or a menu item
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("key");

    const QList<std::pair<const char*, int>> keys{{"Enter", Qt::Key_Return},
                                                  {"Esc", Qt::Key_Escape}};
    for (const auto& [keyName, key] : keys) {
        QTest::addRow("删除 a name, %s", keyName)
            << "select 2" << "删除" << "确实要将该食疗名称删除吗？" << key;
        QTest::addRow("删除 a category, %s", keyName)
            << "select 0" << "删除" << "这是食疗分类，如果删除，其子食疗名称将全部删除，删除吗？"
            << key;
        QTest::addRow("数据清空, %s", keyName)
            << "select 1" << "数据清空" << "准备清空我的家庭食疗数据！" << key;
        QTest::addRow("数据恢复, %s", keyName)
            << "select 1" << "数据恢复" << "确实要恢复吗？" << key;
    }
}

void TestDestructiveBoxes::keyAnswersNo()
{
    QFETCH(QString, select);
    QFETCH(QString, command);
    QFETCH(QString, question);
    QFETCH(int, key);

    MainWindowHarness h;
    QVERIFY(editscript::startPersonal(h, base));
    if (command == "数据恢复") {
        // A backup of an empty personal catalogue, which a restore would bring back.
        QVERIFY(editscript::run(h, "select 1; click 删除; select 0; click 删除"));
        h.chooseMenuItem("数据备份");
        QVERIFY(MainWindowHarness::appendEntries("wdsj", base));
        h.clickNavigation(4);
    }
    QVERIFY(editscript::run(h, select));
    const QByteArray before = fixture::fileBytes(h.filePath("wdsj.edb"));
    const QStringList panel = h.recipePanel();

    ui::Dialogs::setTestMode(false);
    QString shownText;
    QString defaultButton;
    // The first box gets the key; any box after it (there should be none) is
    // closed, so that a failing test can't hang.
    QTimer answerer;
    answerer.setInterval(10);
    connect(&answerer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!shownText.isEmpty()) {
            box->done(0);
            return;
        }
        shownText = box->text();
        if (box->defaultButton())
            defaultButton = box->defaultButton()->text();
        QTest::keyClick(box, Qt::Key(key));
    });
    answerer.start();
    if (command == "删除")
        QVERIFY(editscript::run(h, "click 删除"));
    else
        h.chooseMenuItem(command);

    QVERIFY2(shownText.contains(question), qPrintable(shownText));
    QCOMPARE(defaultButton, QStringLiteral("否"));
    QVERIFY(h.window().isVisible());
    QCOMPARE(fixture::fileBytes(h.filePath("wdsj.edb")), before);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), base);
    // Nothing else changed either: the same item selected, the same entry shown.
    QCOMPARE(h.selectedRow(), select.section(' ', 1).toInt());
    QCOMPARE(h.recipePanel(), panel);
}

QTEST_MAIN(TestDestructiveBoxes)
#include "TestDestructiveBoxes.moc"
