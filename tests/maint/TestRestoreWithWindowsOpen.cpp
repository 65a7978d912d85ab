#include "BackupSet.h"
#include "DurableFiles.h"
#include "MainWindowHarness.h"
#include "PrivateSettings.h"
#include "StoreFixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QTreeView>
#include <cerrno>

using namespace harness;

namespace {

const Entries recipes = sixFields({{"甲类", "甲一", "甲的原料"}, {"乙类", "乙一", "乙的原料"}});
const Entries restoredRecipes = sixFields({{"丙类", "丙一", "丙的原料"}});
const Entries pairs = {{"鸡蛋", "豆浆", "说法一"}, {"螃蟹", "柿子", "说法二"}};
const Entries restoredPairs = {{"牛奶", "韭菜", "说法三"}};

QWidget* topLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == name)
            return widget;
    }
    return nullptr;
}

template <typename Widget> Widget* control(const QString& window, const QString& name)
{
    QWidget* top = topLevel(window);
    return top ? top->findChild<Widget*>(name) : nullptr;
}

QString countText()
{
    const auto* label = control<QLabel>(QStringLiteral("FindWindow"), QStringLiteral("countLabel"));
    return label ? label->text() : QStringLiteral("<no window>");
}

// Types `query` into the search window and waits for the answer `count`.
bool find(const QString& query, const QString& count)
{
    auto* box = control<QLineEdit>(QStringLiteral("FindWindow"), QStringLiteral("queryBox"));
    if (!box)
        return false;
    box->clear();
    if (!QTest::qWaitFor([] { return countText().isEmpty(); }, 5000))
        return false;
    box->setText(query);
    return QTest::qWaitFor([&] { return countText() == count; }, 5000);
}

// Selects the first hit, so that its preview is read from the catalogue.
QString previewOfFirst()
{
    auto* list = control<QTreeView>(QStringLiteral("FindWindow"), QStringLiteral("resultList"));
    list->setCurrentIndex(list->model()->index(0, 0));
    return control<QTextBrowser>(QStringLiteral("FindWindow"), QStringLiteral("preview"))
        ->toPlainText();
}

// What the 食物相克 window shows, shown or hidden: "food|other food|remark".
QString pairShown()
{
    const QString window = QStringLiteral("IncompatibilityWindow");
    auto* food = control<QLineEdit>(window, QStringLiteral("编辑框2"));
    if (!food)
        return QStringLiteral("<not open>");
    return food->text() + '|' + control<QLineEdit>(window, QStringLiteral("编辑框3"))->text() +
           '|' + control<QPlainTextEdit>(window, QStringLiteral("编辑框4"))->toPlainText();
}

// A backup set in 数据库备份 of catalogues with these entries.
bool writeSet(const QMap<QString, Entries>& catalogues)
{
    const QString here = QDir::currentPath();
    const QString source = QDir(here).filePath(QStringLiteral("set-source"));
    const QString program = QDir(here).filePath(QStringLiteral("vandrel"));
    QFile stand(program);
    bool ok = stand.open(QIODevice::WriteOnly) && stand.write("#!/bin/sh\n") > 0;
    stand.close();
    ok = ok && QDir().mkpath(source) && QDir::setCurrent(source);
    for (auto it = catalogues.begin(); ok && it != catalogues.end(); ++it)
        ok = MainWindowHarness::makeCatalogue(it.key(), it.value());
    ok = QDir::setCurrent(here) && ok &&
         backupset::write(source, QDir(here).filePath(QString::fromUtf8(backupset::folderName)),
                          program, QDateTime::currentDateTime())
             .ok;
    return QDir(source).removeRecursively() && QFile::remove(program) && ok;
}

} // namespace

// A restore closes every catalogue the program holds, the other windows'
// included, while it replaces files, and each window then reads what the
// files hold: the restored set, or, when the restore was undone, what was
// there before.
class TestRestoreWithWindowsOpen final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyWindowReadsWhatTheFilesHold_data();
    void everyWindowReadsWhatTheFilesHold();
};

void TestRestoreWithWindowsOpen::initTestCase()
{
    // The search window keeps its place in a throwaway settings folder.
    QStandardPaths::setTestModeEnabled(true);
    fixture::usePrivateSettings();
}

void TestRestoreWithWindowsOpen::everyWindowReadsWhatTheFilesHold_data()
{
    QTest::addColumn<bool>("undone"); // the replacing of the table fails
    QTest::newRow("restored") << false;
    QTest::newRow("undone") << true;
}

void TestRestoreWithWindowsOpen::everyWindowReadsWhatTheFilesHold()
{
    QFETCH(bool, undone);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(writeSet({{"data", restoredRecipes}, {"xksj", restoredPairs}}));
    QVERIFY(h.makeCatalogue("data", recipes) && h.makeCatalogue("xksj", pairs) &&
            h.makeCatalogue("swsj", {}) && h.makeCatalogue("slys", {}));
    QVERIFY(h.start());
    // Gone to the foods and back: what was read of the foods is kept open.
    h.clickNavigation(2);
    h.clickNavigation(1);

    // The search window has read the main catalogue for its index and shows
    // an entry of it; the 食物相克 window stands on its second pair.
    h.chooseMenuItem("全文查询");
    QVERIFY2(find("甲的原料", "共找到1条。"), qPrintable(countText()));
    QVERIFY(previewOfFirst().contains("甲一"));
    h.chooseMenuItem("食物相克查询");
    QTest::mouseClick(control<QPushButton>("IncompatibilityWindow", "按钮6"), Qt::LeftButton);
    QCOMPARE(pairShown(), QStringLiteral("螃蟹|柿子|说法二"));
    // The main window's catalogue and the search window's, the foods kept,
    // and the table.
    QCOMPARE(fixture::openCatalogueFiles(),
             (QStringList{"data.edb", "data.edb", "swsj.edb", "xksj.edb"}));

    // Whatever the program holds open as each file is renamed or linked.
    QStringList openWhileReplacing;
    int replacings = 0;
    bool failed = false;
    durable::setStepHook([&](durable::Step step, const std::string& path) {
        if ((step != durable::Step::Rename && step != durable::Step::Link) ||
            path.find(".edb") == std::string::npos)
            return 0;
        ++replacings;
        openWhileReplacing << fixture::openCatalogueFiles();
        const bool fails = undone && !failed && path.ends_with("/xksj.edb");
        failed = failed || fails;
        return fails ? EIO : 0;
    });
    h.clickToolbarSlot(5);
    durable::setStepHook({});
    QVERIFY(replacings > 0);
    QCOMPARE(failed, undone);
    QCOMPARE(openWhileReplacing, QStringList());
    QCOMPARE(MainWindowHarness::storedEntries("data"), undone ? recipes : restoredRecipes);
    QCOMPARE(h.window().isVisible(), undone);

    // Each window reads the files as they are now.
    if (undone) {
        QCOMPARE(pairShown(), QStringLiteral("螃蟹|柿子|说法二"));
        QVERIFY2(find("丙的原料", "没有找到。"), qPrintable(countText()));
        QVERIFY2(find("甲的原料", "共找到1条。"), qPrintable(countText()));
        QVERIFY(previewOfFirst().contains("甲一"));
        QVERIFY(h.clickItem(1));
        QCOMPARE(h.box(7), QStringLiteral("甲一"));
    } else {
        // On its record, or the last one the table has now.
        QCOMPARE(pairShown(), QStringLiteral("牛奶|韭菜|说法三"));
        QVERIFY2(find("甲的原料", "没有找到。"), qPrintable(countText()));
        QVERIFY2(find("丙的原料", "共找到1条。"), qPrintable(countText()));
        QVERIFY(previewOfFirst().contains("丙一"));
    }
    QCOMPARE(fixture::openCatalogueFiles(), (QStringList{"data.edb", "data.edb", "xksj.edb"}));
}

QTEST_MAIN(TestRestoreWithWindowsOpen)
#include "TestRestoreWithWindowsOpen.moc"
