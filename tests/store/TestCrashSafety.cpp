#include "RecordStore.h"
#include "StoreFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <signal.h>

#include <cstring>

using fixture::Record;

namespace {

constexpr int entryCount = 10000;
const Record newEntry = {"New", "entry", "1", "2", "3", "4"};

// The child's one long action: every record moves one place towards the end to
// make room at record 1, then the new entry is written there, all in one scope.
int runInsertion(const char* name)
{
    RecordStore store;
    if (!store.open(name))
        return 2;
    RecordStore::WriteScope scope(store);
    store.appendBlank();
    store.last();
    for (int i = store.recordCount() - 1; i >= 1; --i) {
        store.skip(-1);
        Record moved;
        for (int n = 1; n <= 6; ++n)
            moved.emplace_back(store.readField(n));
        store.skip(1);
        store.modify(moved);
        store.skip(-1);
    }
    store.goTo(1);
    store.modify(newEntry);
    return scope.commit() ? 0 : 3;
}

bool integrityOk(const QString& path)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
              SQLITE_OK;
    sqlite3_stmt* statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
         sqlite3_step(statement) == SQLITE_ROW &&
         std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "ok") == 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestCrashSafety : public QObject
{
    Q_OBJECT

private slots:
    void killedInsertionLeavesOldOrNew();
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

    auto runChild = [&](int killAfterMs) {
        QFile::remove("work.edb");
        QFile::remove("work.edb-journal");
        QFile::copy("pristine.edb", "work.edb");
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--insert", "work"});
        if (!child.waitForStarted())
            return -1;
        if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs))
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished();
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    };

    // One full run shows the action works and how long it takes.
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runChild(-1), 0);
    const int duration = static_cast<int>(timer.elapsed());
    {
        RecordStore store;
        QVERIFY(store.open("work"));
        QVERIFY(fixture::readAll(store) == inserted);
    }

    int oldSeen = 0;
    int newSeen = 0;
    for (int round = 0; round < 24; ++round) {
        const int delay = QRandomGenerator::global()->bounded(duration + 1);
        runChild(delay);
        QVERIFY2(integrityOk("work.edb"), qPrintable(QString("round %1").arg(round)));
        RecordStore store;
        QVERIFY(store.open("work"));
        const auto contents = fixture::readAll(store);
        const bool isOld = contents == original;
        const bool isNew = contents == inserted;
        QVERIFY2(isOld || isNew, qPrintable(QString("round %1: mixed contents after a kill at %2 ms")
                                                .arg(round)
                                                .arg(delay)));
        (isOld ? oldSeen : newSeen)++;
    }
    qInfo("action took %d ms; after the kills: %d old, %d new", duration, oldSeen, newSeen);
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--insert") == 0)
        return runInsertion(argv[2]);
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCrashSafety.moc"
