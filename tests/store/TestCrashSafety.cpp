/*
 * Proves that a catalogue file stays whole when a process is killed in the middle of a write, and
 * when two processes create the same file at once. The test program serves as its own child: main
 * turns to runInsertion or runCreation when the arguments ask for it, and otherwise runs the
 * tests. These start the children, read their exit codes and then open what was left on disk. Both
 * tests first move into a temporary folder, since catalogues are opened by bare name there.
 */
#include "Catalogues.h"
#include "ChildProcess.h"
#include "OpenGap.h"
#include "CatalogueHandle.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <cstring>

using fixture::Record;

namespace {

constexpr int entryCount = 10000;
const Record newEntry = {"New", "entry", "1", "2", "3", "4"};

// The child's one long action: every record moves one place towards the end to
// make room at record 1, then the new entry is written there, all in one scope.
int runInsertion(const char* name)
{
    CatalogueHandle store;
    if (!store.open(name))
        return 2;
    fixture::announceReady();
    // The scope opens before the first record moves, so the shifted records and the new entry
    // reach the file together at commit. The early return below leaves without a commit.
    CatalogueHandle::WriteScope scope(store);
    if (!openGap(store, 1, Gap::Before))
        return 3;
    store.goTo(1);
    return store.modify(newEntry) && scope.commit() ? 0 : 3;
}

// The child of the creation race: waits for the agreed moment, then makes the
// personal catalogue; 0 when this child made it.
int runCreation(qint64 atMs)
{
    // Spins rather than sleeps, as a sleep could wake the two children at noticeably different
    // times and weaken the race.
    while (QDateTime::currentMSecsSinceEpoch() < atMs) {
    }
    CatalogueHandle store;
    return store.create("wdsj", catalogues::personalSchema()) ? 0 : 1;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedInsertionLeavesOldOrNew();
    void twoProgramsCreatingAtOnce();
};

void TestCrashSafety::killedInsertionLeavesOldOrNew()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    std::vector<Record> original;
    for (int i = 1; i <= entryCount; ++i)
        original.push_back(fixture::generatedEntry(i));
    QVERIFY(fixture::makeCatalogue("pristine", original));
    std::vector<Record> inserted = original;
    inserted.insert(inserted.begin(), newEntry);

    // QFile::copy does not overwrite, so the last round's file goes first. The journal of a killed
    // child must go too, or SQLite could roll its old pages back into the fresh copy.
    auto runChild = [](int killAfterMs) {
        QFile::remove("work.edb");
        QFile::remove("work.edb-journal");
        QFile::copy("pristine.edb", "work.edb");
        return fixture::runChild({"--insert", "work"}, killAfterMs);
    };

    // One full run shows the action works and how long it takes.
    const fixture::ChildRun full = runChild(-1);
    QCOMPARE(full.exitCode, 0);
    {
        CatalogueHandle store;
        QVERIFY(store.open("work"));
        QVERIFY(fixture::readAll(store) == inserted);
    }

    int oldSeen = 0;
    int newSeen = 0;
    for (int round = 0; round < 24; ++round) {
        // bounded excludes its upper limit, so after a full run of 40 ms the delay falls between 0
        // and 40, both included.
        const int delay = QRandomGenerator::global()->bounded(full.msAfterReady + 1);
        runChild(delay);
        QVERIFY2(fixture::integrityOk("work.edb"), qPrintable(QString("round %1").arg(round)));
        CatalogueHandle store;
        QVERIFY(store.open("work"));
        const auto contents = fixture::readAll(store);
        const bool isOld = contents == original;
        const bool isNew = contents == inserted;
        QVERIFY2(isOld || isNew, qPrintable(QString("round %1: mixed contents after a kill at %2 ms")
                                                .arg(round)
                                                .arg(delay)));
        (isOld ? oldSeen : newSeen)++;
    }
    // The split is reported but not tested, because where the kills land depends on timing.
    qInfo("action took %d ms; after the kills: %d old, %d new", full.msAfterReady, oldSeen,
          newSeen);
}

void TestCrashSafety::twoProgramsCreatingAtOnce()
{
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    for (int round = 0; round < 50; ++round) {
        QFile::remove("wdsj.edb");
        const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 150);
        QProcess first;
        QProcess second;
        // The child that makes the file exits with 0 and the other with 1, so the sum below is 1;
        // 0 would mean that both claimed it, 2 that neither did.
        first.start(QCoreApplication::applicationFilePath(), {"--create-at", at});
        second.start(QCoreApplication::applicationFilePath(), {"--create-at", at});
        QVERIFY(first.waitForFinished() && second.waitForFinished());
        // Exactly one made it, and what stands there is a whole, empty catalogue.
        QCOMPARE(first.exitCode() + second.exitCode(), 1);
        CatalogueHandle store;
        QVERIFY2(store.open("wdsj"), qPrintable(QString("round %1").arg(round)));
        QCOMPARE(store.recordCount(), 0);
        QCOMPARE(int(store.fields().size()), 6);
        QCOMPARE(QDir().entryList(QDir::Files), QStringList{"wdsj.edb"});
    }
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--create-at") == 0)
        return runCreation(std::atoll(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--insert") == 0)
        return runInsertion(argv[2]);
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCrashSafety.moc"
