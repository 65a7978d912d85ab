#include "Boxes.h"
#include "CatalogueHandle.h"
#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "ChildProcess.h"
#include "Dialogs.h"
#include "EditButtons.h"
#include "EditCommands.h"
#include "HandleRegistry.h"
#include "MainController.h"
#include "MainWindow.h"
#include "SaveEntry.h"
#include "StoreFixture.h"
#include "Text.h"
#include "TreeView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

using fixture::Record;

namespace {

// 200 categories of 100 entries; each category is one item and 100 names.
constexpr int entryCount = 20000;
constexpr int rowsPerCategory = 101;
constexpr int chosenCategory = 50; // 0-based: records 5001 .. 5100

const std::string newName = text::utf8ToGbk("新条目");
const std::string newMaterials = text::utf8ToGbk("新的原料");
const std::string newCategory = text::utf8ToGbk("新分类");

// The child: the real main window over the working directory, showing the
// personal catalogue, carries out one edit the way a click does.
int runEdit(const std::string& action)
{
    int argc = 1;
    char name[] = "child";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    ui::Dialogs::setTestMode(true); // every question answered Yes
    ProgramState state;
    HandleRegistry handles;
    CatalogueHandle store(&handles);
    MainWindow window;
    MainController controller(handles, store, state, window);
    controller.onMainWindowCreated();
    Browsing& b = controller.browsing();
    switchCatalogue(b, catalogues::personal());
    ui::TreeView& tree = *window.controls().tree;

    if (action == "insert") {
        tree.setSelectedIndex(1);
        onEditToolbarClick(b, InsertBefore);
        setBoxText(window.controls().boxes[7], text::toQString(newName));
        setBoxText(window.controls().boxes[9], text::toQString(newMaterials));
        fixture::announceReady();
        saveEdit(b);
    } else {
        tree.setSelectedIndex(chosenCategory * rowsPerCategory);
        ui::Dialogs::setNextInput(true, text::toQString(newCategory));
        fixture::announceReady();
        onEditToolbarClick(b, action == "delete" ? Delete : Demote);
    }
    // An error box means the edit did not go as meant; a damaged catalogue is
    // reported once the click is over.
    QCoreApplication::processEvents();
    for (const ui::Dialogs::Shown& shown : ui::Dialogs::shown()) {
        if (shown.code == ui::Dialogs::Error)
            return 4;
    }
    return 0;
}

std::vector<Record> contentsOf(const char* alias)
{
    CatalogueHandle store;
    return store.open(alias) ? fixture::readAll(store) : std::vector<Record>();
}

} // namespace

class TestEditCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedEditLeavesOldOrNew_data();
    void killedEditLeavesOldOrNew();
    void unreadableFieldWritesNothing();

private:
    QTemporaryDir m_dir;
    std::vector<Record> m_original;
};

void TestEditCrash::initTestCase()
{
    QVERIFY(QDir::setCurrent(m_dir.path()));
    for (int i = 1; i <= entryCount; ++i)
        m_original.push_back(fixture::generatedEntry(i));
    QVERIFY(fixture::makeCatalogue("pristine", m_original));
    QVERIFY(fixture::makeCatalogue("data", {}));
}

void TestEditCrash::killedEditLeavesOldOrNew_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("rounds");
    QTest::newRow("前插 at record 1") << "insert" << 20;
    QTest::newRow("deleting a category") << "delete" << 15;
    QTest::newRow("demoting a category") << "demote" << 15;
}

void TestEditCrash::killedEditLeavesOldOrNew()
{
    QFETCH(QString, action);
    QFETCH(int, rounds);

    // What a completed edit leaves.
    std::vector<Record> edited;
    const int first = chosenCategory * 100; // 0-based index of the run's first record
    if (action == "insert") {
        edited.push_back({m_original[0][0], newName, newMaterials, "", "", ""});
        edited.insert(edited.end(), m_original.begin(), m_original.end());
    } else if (action == "delete") {
        edited = m_original;
        edited.erase(edited.begin() + first, edited.begin() + first + 100);
    } else {
        // The run's first record is named: the old category gets a record of
        // its own in front, and every entry keeps its name.
        edited = m_original;
        for (int i = first; i < first + 100; ++i)
            edited[i][0] = newCategory;
        edited.insert(edited.begin() + first,
                      {newCategory, m_original[first][0], "", "", "", ""});
    }

    auto runChild = [&action](int killAfterMs) {
        QFile::remove("wdsj.edb");
        QFile::remove("wdsj.edb-journal");
        QFile::copy("pristine.edb", "wdsj.edb");
        return fixture::runChild({"--edit", action}, killAfterMs);
    };

    const fixture::ChildRun full = runChild(-1);
    QVERIFY2(full.exitCode == 0, full.errors.constData());
    QVERIFY(contentsOf("wdsj") == edited);

    int oldSeen = 0;
    int newSeen = 0;
    for (int round = 0; round < rounds; ++round) {
        // The writes and the commit come before the tree is rebuilt and may
        // take a millisecond or two: spread the kills evenly over the scale.
        const double u = QRandomGenerator::global()->generateDouble();
        const int delay = static_cast<int>(std::pow(full.msAfterReady + 1.0, u)) - 1;
        QVERIFY(runChild(delay).started);
        QVERIFY2(fixture::integrityOk("wdsj.edb"), qPrintable(QString("round %1").arg(round)));
        const auto contents = contentsOf("wdsj");
        const bool isOld = contents == m_original;
        const bool isNew = contents == edited;
        QVERIFY2(
            isOld || isNew,
            qPrintable(
                QString("round %1: mixed contents after a kill at %2 ms").arg(round).arg(delay)));
        (isOld ? oldSeen : newSeen)++;
    }
    qInfo("%s took %d ms; after the kills: %d old, %d new", qPrintable(action), full.msAfterReady,
          oldSeen, newSeen);
}

void TestEditCrash::unreadableFieldWritesNothing()
{
    // Record 1's field 3 is a number, as a damaged file may hold: a 前插 at
    // record 1 meets it while making room there.
    QFile::remove("wdsj.edb");
    QVERIFY(QFile::copy("pristine.edb", "wdsj.edb"));
    QVERIFY(fixture::rawExec("wdsj.edb", "UPDATE records SET f3 = 7 WHERE pos = record(1)"));
    const QByteArray before = fixture::fileBytes("wdsj.edb");

    // The child shows its error boxes (exit code 4) and writes nothing.
    const fixture::ChildRun run = fixture::runChild({"--edit", "insert"}, -1);
    QCOMPARE(run.exitCode, 4);
    QVERIFY(fixture::integrityOk("wdsj.edb"));
    QCOMPARE(fixture::fileBytes("wdsj.edb"), before);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--edit") == 0)
        return runEdit(argv[2]);
    QCoreApplication app(argc, argv);
    TestEditCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestEditCrash.moc"
