/*
 * Starts the main window over catalogue files in various conditions and checks the message boxes,
 * the tree, the store and the bytes on disk afterwards. A test puts its files in place before the
 * start, because the start reads the main catalogue and makes a personal one where there is none.
 * The failure tests go on to check that the window stays usable, often by switching to another
 * catalogue. The last tests read the main catalogue on another thread and require the same outcome
 * as a plain start, with early clicks held back until it is done.
 */
#include "Dialogs.h"
#include "MainWindowHarness.h"
#include "PictureButton.h"
#include "StoreFixture.h"
#include "Text.h"
#include "ToolBar.h"
#include "TreeView.h"
#include "VisualStyle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>

#include <chrono>
#include <thread>

using namespace harness;

namespace {

// Expected for the personal catalogue as well as for the main one when it cannot be opened.
const QString mainFailure =
    QStringLiteral("此数据库打开错误！请重新启动软件!若有什么问题请致信于作者！");
const QString caption = QStringLiteral("Vandrel V2.381");

// "name kind length" per field, lengths only for text fields.
QStringList describe(const std::vector<FieldDef>& fields)
{
    QStringList lines;
    for (const FieldDef& field : fields) {
        QString line = text::toQString(field.name);
        // A text field of length 50 named 分类 gives "分类 text 50"; a memo field gives its name and
        // "memo", without a length.
        line += field.kind == FieldKind::Text ? QStringLiteral(" text %1").arg(field.maxLength)
                                              : QStringLiteral(" memo");
        lines << line;
    }
    return lines;
}

// What the user sees and what the handlers work on, after a start.
QStringList seen(MainWindowHarness& h)
{
    // Everything goes into one flat list, so two starts can be compared in a single step. Most
    // single values carry a label, which tells in a failed comparison what differs. The messages
    // come last because their number varies.
    QStringList lines;
    for (const QModelIndex& item : h.items())
        lines << QStringLiteral("item ") + item.data().toString();
    lines << QStringLiteral("selected %1").arg(h.selectedRow());
    lines << h.recipePanel() << h.foodPanel();
    lines << QStringLiteral("current ") + QString::fromStdString(h.store.alias());
    lines << QStringLiteral("open catalogue ") + QString::fromStdString(h.state.openCatalogue);
    lines << QStringLiteral("focus ") + h.focusName();
    lines << messages();
    return lines;
}

// The lines under each box's message and its details: "note|details".
QStringList boxLines()
{
    // Complements messages(): two starts could show the same message and still give different
    // causes.
    QStringList lines;
    for (const ui::Dialogs::Shown& shown : ui::Dialogs::shown())
        lines << shown.note + QLatin1Char('|') + shown.details;
    return lines;
}

// Builds text fields only. The names are turned from UTF-8 into GBK, the encoding in which this
// test also writes its values.
std::vector<FieldDef> gbkFields(const QList<std::pair<QString, int>>& fields)
{
    std::vector<FieldDef> result;
    for (const auto& [name, length] : fields)
        result.push_back({text::utf8ToGbk(name.toStdString()), FieldKind::Text, length});
    return result;
}

} // namespace

class TestStartup final : public QObject
{
    Q_OBJECT

private slots:
    void createsMissingPersonalCatalogue();
    void personalCatalogueThatCannotBeMade();
    void personalCatalogueThatIsNoCatalogue();
    void damageFoundWhileBuildingTheTree();
    void existingPersonalCatalogueUntouched_data();
    void existingPersonalCatalogueUntouched();
    void missingMainCatalogue();
    void windowAfterStart();
    void quitFromFileMenu();
    void startReadingInBackgroundEndsAlike_data();
    void startReadingInBackgroundEndsAlike();
    void inputWaitsForTheCatalogue();
};

void TestStartup::createsMissingPersonalCatalogue()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}}));
    // Without this check a file left from before would make the test pass although the start
    // created nothing.
    QVERIFY(!QFile::exists(h.filePath("wdsj.edb")));
    QVERIFY(h.start());

    QVERIFY(QFile::exists(h.filePath("wdsj.edb")));
    // The start must not keep the new file open; only the main catalogue is in use at this point.
    QVERIFY(!fixture::openCatalogueFiles().contains("wdsj.edb"));
    CatalogueHandle reader;
    QVERIFY(reader.open("wdsj"));
    QCOMPARE(describe(reader.fields()), (QStringList{"分类 text 50", "名称 text 20", "原料 memo",
                                                     "制作 memo", "服法 memo", "功效 memo"}));
    QCOMPARE(reader.recordCount(), 0);

    // A freshly made catalogue has no records but is a proper one, so it opens to an empty tree
    // without a message. An empty file in its place is refused, as
    // personalCatalogueThatIsNoCatalogue shows.
    h.clickNavigation(4);
    QVERIFY(h.items().isEmpty());
    QVERIFY(messages().isEmpty());
}

void TestStartup::personalCatalogueThatCannotBeMade()
{
    // The store's write fault stands in for a full disk or a read-only folder.
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}}));
    // The fault is set for the whole store, not for one handle. It is therefore lifted before the
    // result is checked: a failing QVERIFY returns at once and would leave the fault on for the
    // tests that follow.
    CatalogueHandle::failWriteAfter(1);
    const bool started = h.start();
    CatalogueHandle::failWriteAfter(0);
    QVERIFY(started);

    QCOMPARE(messages(), QStringList{message(16, "错误", "无法建立“我的家庭食疗”数据库！")});
    const QString details = ui::Dialogs::shown().first().details;
    // The details must name the folder where the file was to be made and carry the text of the
    // store's fault.
    QVERIFY2(details.contains(QDir::toNativeSeparators(QDir::currentPath())) &&
                 details.contains("测试故障"),
             qPrintable(details));
    // A creation that fails halfway must leave no file behind, or the next start would take it for
    // an existing personal catalogue.
    QVERIFY(!QFile::exists(h.filePath("wdsj.edb")));
    // The program goes on with the main catalogue.
    QCOMPARE(h.items().size(), 2);
    QVERIFY(h.window().isVisible());
}

void TestStartup::personalCatalogueThatIsNoCatalogue()
{
    // An empty file where the personal catalogue should be: said so, never
    // shown as an empty catalogue, and left as it is.
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}}));
    // The file exists, so the start has no reason to create one. SQLite itself takes a file of
    // zero bytes for an empty database, so opening it is not enough to notice that it is no
    // catalogue.
    QFile empty(h.filePath("wdsj.edb"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    QVERIFY(h.start());
    // The start says nothing about the file; the message comes only when button 4 tries to open
    // it.
    QCOMPARE(messages(), QStringList());
    h.clickNavigation(4);
    QCOMPARE(messages(), QStringList{message(0, defaultTitle(), mainFailure)});
    QVERIFY(h.items().isEmpty());
    QCOMPARE(QFileInfo(h.filePath("wdsj.edb")).size(), 0);
}

void TestStartup::damageFoundWhileBuildingTheTree()
{
    // A category that is a number, as a bad disk may leave it: found while the
    // tree is built at start.
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}, {"A", "y"}, {"B", "z"}}));
    QVERIFY(h.makeCatalogue("swsj", {{"甲", "乙"}}));
    // Turns the category of record 2, its first field, into the number 7. The details are expected
    // to name just this place: record 2, field 1.
    QVERIFY(fixture::rawExec("data.edb", "UPDATE records SET f1 = 7 WHERE pos = record(2)"));
    // Taken after the damage is done, so the comparison below shows that the program neither
    // repairs nor rewrites the file.
    const QByteArray before = fixture::fileBytes("data.edb");
    QVERIFY(h.start());
    // Polls while events run, so the message may also come after start() has returned.
    QTRY_COMPARE(messages(), QStringList{message(16, "错误", "此数据库已损坏，已将其关闭！")});
    QVERIFY2(ui::Dialogs::shown().first().details.contains("data.edb：第 2 条记录的第 1 个字段"),
             qPrintable(ui::Dialogs::shown().first().details));
    // Record 1 is sound, yet its items must not stay: the damaged catalogue is closed as a whole,
    // not shown in part.
    QVERIFY(h.items().isEmpty());
    QVERIFY(!h.store.isOpen());
    QVERIFY(!fixture::openCatalogueFiles().contains("data.edb"));
    QCOMPARE(fixture::fileBytes("data.edb"), before);
    // The program goes on: another catalogue opens.
    h.clickNavigation(2);
    QCOMPARE(h.items().size(), 2);
}

void TestStartup::existingPersonalCatalogueUntouched_data()
{
    QTest::addColumn<bool>("ownFields");

    QTest::newRow("filled, personal fields") << true;
    QTest::newRow("filled, fields of its own") << false;
}

void TestStartup::existingPersonalCatalogueUntouched()
{
    QFETCH(bool, ownFields);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}}));
    if (ownFields) {
        // The second record is a category without names, which must survive as well.
        QVERIFY(
            h.makeCatalogue("wdsj", {{"汤类", "红枣汤", "红枣", "煮", "喝", "补"}, {"粥类", ""}}));
    } else {
        // Written under another name: the store opens no personal catalogue
        // whose fields are not the personal layout's.
        {
            // This block ends the writer's life before the file is renamed, so no open handle
            // stays on it.
            CatalogueHandle writer;
            QVERIFY(writer.create("own", gbkFields({{"食物", 10}, {"备注", 40}})));
            QVERIFY(writer.open("own"));
            QVERIFY(writer.append({text::utf8ToGbk("梨"), text::utf8ToGbk("润")}));
        }
        QVERIFY(QFile::rename(h.filePath("own.edb"), h.filePath("wdsj.edb")));
    }
    // Read before the start. The check for emptiness keeps a missing file from comparing equal to
    // another missing file.
    const QByteArray before = fixture::fileBytes(h.filePath("wdsj.edb"));
    QVERIFY(!before.isEmpty());

    QVERIFY(h.start());
    // Having a file there is enough to keep the start from writing, whether its fields are the
    // personal ones or not.
    QCOMPARE(fixture::fileBytes(h.filePath("wdsj.edb")), before);
}

void TestStartup::missingMainCatalogue()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("swsj", {{"谷物类", "小米"}}));
    QVERIFY(h.start());

    QCOMPARE(messages(), QStringList{message(0, defaultTitle(), mainFailure)});
    // The cause on the line under the message, not behind 显示详情.
    QCOMPARE(ui::Dialogs::shown().last().note, QStringLiteral("data.edb：文件不存在"));
    QCOMPARE(ui::Dialogs::shown().last().details, QString());
    QVERIFY(h.items().isEmpty());
    QCOMPARE(h.window().windowTitle(), caption);
    // A failed open leaves no alias behind, so nothing can mistake the missing catalogue for the
    // current one.
    QCOMPARE(h.store.alias(), std::string());

    // The other catalogues stay reachable.
    h.clickNavigation(2);
    QCOMPARE(h.items().size(), 2);
    // Still the one message from the start; opening the second catalogue adds none.
    QCOMPARE(messages().size(), 1);
}

void TestStartup::windowAfterStart()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x", "1", "2", "3", "4"}, {"B", "y"}}));
    QVERIFY(h.makeCatalogue("swsj", {{"C", "z"}}));
    QVERIFY(h.start());
    const MainControls& c = h.controls();

    QCOMPARE(h.window().windowTitle(), caption);
    QVERIFY(c.searchGroup->isVisible());
    QVERIFY(c.recipePanel->isVisible());
    QCOMPARE(c.recipePanel->title(), QStringLiteral("家庭食疗数据库："));
    QVERIFY(c.steppingGroup->isVisible());
    QVERIFY(c.previousButton->isVisible());
    QVERIFY(c.nextButton->isVisible());
    QVERIFY(!c.editToolBar->isVisible());
    QVERIFY(!c.recipeSave->isVisible());
    QVERIFY(!c.recipeCancel->isVisible());

    // A, x, B and y: each of the two records brings a category and a name.
    QCOMPARE(h.items().size(), 4);
    // No row is selected in the tree, although the saved selection below starts at 0.
    QCOMPARE(h.selectedRow(), -1);
    QCOMPARE(h.recipePanel(), QStringList(6, QString()));
    QCOMPARE(h.foodPanel(), QStringList(6, QString()));
    QCOMPARE(h.store.alias(), std::string("data"));
    // The second catalogue is there too but must not be opened before it is asked for.
    QCOMPARE(fixture::openCatalogueFiles(), QStringList{"data.edb"});

    QCOMPARE(h.state.editMode, -1);
    QCOMPARE(h.state.savedSelection, 0);
    QCOMPARE(h.state.selectedRecord, 0);
    // One call, which switches the style on; quitFromFileMenu expects a second one that switches
    // it off.
    const std::vector<std::pair<int, int>> styleOn{{0, 1}};
    QCOMPARE(classXPCalls(), styleOn);
    QVERIFY(messages().isEmpty());
}

void TestStartup::quitFromFileMenu()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}}));
    QVERIFY(h.start());

    QMenuBar* bar = h.window().menuBar();
    QAction* file = bar->actions().value(0);
    QVERIFY(file && file->menu());
    QCOMPARE(file->text(), QStringLiteral("文件"));
    // Clicks at the places where the entries are drawn instead of triggering the actions, so the
    // menu bar and the menu themselves are tested.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
    QMenu* menu = file->menu();
    // The menu must be on screen before it can take the click on its last entry.
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QAction* quit = menu->actions().value(menu->actions().size() - 1);
    QVERIFY(quit);
    QCOMPARE(quit->text(), QStringLiteral("退出"));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(quit).center());

    QVERIFY(!h.window().isVisible());
    // The order counts: on at the start, off when the window closes.
    const std::vector<std::pair<int, int>> styleOnThenOff{{0, 1}, {0, 0}};
    QCOMPARE(classXPCalls(), styleOnThenOff);
    QVERIFY(messages().isEmpty());
}

// The program reads the main catalogue on another thread while its window is
// built; once the catalogue is in, everything stands as after a plain start.
void TestStartup::startReadingInBackgroundEndsAlike_data()
{
    // "" for none, "ok" for a sound one, "damaged" for one whose second
    // category is a number, found when the tree is made.
    QTest::addColumn<QByteArray>("mainFile");
    // Read before the window is built: the tree goes in before its first paint.
    QTest::addColumn<bool>("readFirst");

    // Four conditions of the file, each with both timings, make eight rows. The suffix keeps the
    // names apart, as in "main catalogue damaged, read first".
    for (const bool readFirst : {false, true}) {
        const char* when = readFirst ? ", read first" : "";
        QTest::addRow("main catalogue%s", when) << QByteArray("ok") << readFirst;
        QTest::addRow("main catalogue missing%s", when) << QByteArray() << readFirst;
        QTest::addRow("main catalogue not a database%s", when)
            << QByteArray(4096, 'x') << readFirst;
        QTest::addRow("main catalogue damaged%s", when) << QByteArray("damaged") << readFirst;
    }
}

void TestStartup::startReadingInBackgroundEndsAlike()
{
    QFETCH(QByteArray, mainFile);
    QFETCH(bool, readFirst);
    // Sets up the same files for both starts. The two marker words are tested first, then
    // emptiness, which leaves the file out; other bytes, such as the 4096 x's, are written to
    // data.edb as they are.
    const auto prepare = [&mainFile](MainWindowHarness& h) {
        if (!h.makeCatalogue("swsj", {{"C", "z"}}))
            return false;
        if (mainFile == "ok")
            return h.makeCatalogue("data", {{"A", "x", "1", "2", "3", "4"}, {"B", "y"}});
        if (mainFile == "damaged")
            return h.makeCatalogue("data", {{"A", "x"}, {"A", "y"}, {"B", "z"}}) &&
                   fixture::rawExec("data.edb", "UPDATE records SET f1 = 7 WHERE pos = record(2)");
        if (mainFile.isEmpty())
            return true;
        QFile file(h.filePath("data.edb"));
        return file.open(QIODevice::WriteOnly) && file.write(mainFile) == mainFile.size();
    };

    // The expectation is taken from a plain start instead of being written out for each row. The
    // block destroys that window before the second one is built.
    QStringList expected;
    {
        MainWindowHarness h;
        QVERIFY(h.isValid());
        QVERIFY(prepare(h));
        QVERIFY(h.start());
        expected = seen(h) << boxLines();
    }
    QVERIFY(!expected.isEmpty());

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(prepare(h));
    QVERIFY(h.startReadingInBackground(readFirst));
    // Here the catalogue must be in by the time the call returns, so this check does not wait. In
    // the other rows the next line polls until the reading has ended.
    if (readFirst)
        QVERIFY(!h.isStarting());
    QTRY_VERIFY(!h.isStarting());
    QCOMPARE(seen(h) << boxLines(), expected);
    const std::vector<std::pair<int, int>> styleOn{{0, 1}};
    QCOMPARE(classXPCalls(), styleOn);
}

// A click made while the main catalogue is still being read acts once it is
// in: here the switch to another catalogue must not be undone by the main
// catalogue arriving after it.
void TestStartup::inputWaitsForTheCatalogue()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}, {"B", "y"}}));
    QVERIFY(h.makeCatalogue("swsj", {{"C", "z"}}));

    // Another program holds the main catalogue, so its reading waits.
    sqlite3* holder = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(h.filePath("data.edb")).constData(), &holder),
             SQLITE_OK);
    // An exclusive transaction keeps other connections from reading the file until it is
    // committed.
    QCOMPARE(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    QVERIFY(h.startReadingInBackground());
    // Shows that the reading really is held up; otherwise the click below would not come during
    // the start.
    QVERIFY(h.isStarting());
    QVERIFY(h.items().isEmpty());

    // The lock is let go from a second thread after 300 ms, because the click on this thread is
    // expected to wait for the main catalogue.
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    });
    h.clickNavigation(2);
    // Joined before any check: a failing QVERIFY leaves the function, and destroying a thread that
    // is still joinable ends the program.
    release.join();

    QVERIFY(!h.isStarting());
    QCOMPARE(h.store.alias(), std::string("swsj"));
    QCOMPARE(h.items().size(), 2);
    // Row 0 is the category C and row 1 the name z; the main catalogue would show x here.
    QCOMPARE(h.items().value(1).data().toString(), QStringLiteral("z"));
    // Runs the event loop a little longer, so that a late arrival of the main catalogue would get
    // its chance to replace the tree.
    QTest::qWait(50);
    QCOMPARE(h.store.alias(), std::string("swsj"));
    QCOMPARE(h.items().value(1).data().toString(), QStringLiteral("z"));
    QVERIFY(messages().isEmpty());
}

QTEST_MAIN(TestStartup)
#include "TestStartup.moc"
