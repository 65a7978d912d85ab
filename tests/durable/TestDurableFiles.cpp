/*
 * Checks that changes to catalogue files are flushed in an order that survives a power cut, and
 * that failures report their cause and leave no stray files. Two observers provide the evidence: a
 * hook records the steps taken by the durable functions, and a wrapped SQLite file system records
 * the files SQLite deletes by itself. The wrapper is registered once, before the first catalogue
 * is opened. Each test then runs in a temporary folder of its own, made the current one, which is
 * why bare file names are enough.
 */
#include "Catalogues.h"
#include "DurableFiles.h"
#include "FileCopy.h"
#include "CatalogueHandle.h"
#include "StoreFixture.h"
#include "TemporaryNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace {

// Records every file step and fails the one whose path ends as given.
class StepRecorder final
{
public:
    // The hook answers 0 to let a step go on or an errno value to make it fail. A failing step is
    // recorded too, since it is appended first. An empty ending has to be tested for, because
    // every path ends with the empty string.
    explicit StepRecorder(std::string failing = {}) : m_failing(std::move(failing))
    {
        durable::setStepHook([this](durable::Step step, const std::string& path) {
            steps.append({step, path});
            return !m_failing.empty() && path.ends_with(m_failing) ? ENOSPC : 0;
        });
    }
    // The hook holds a pointer to this object, so it must go when the object does. That is also
    // why copying is ruled out: the end of a copy would remove the hook while the first recorder
    // is still in use.
    ~StepRecorder() { durable::setStepHook({}); }
    StepRecorder(const StepRecorder&) = delete;
    StepRecorder& operator=(const StepRecorder&) = delete;

    struct Taken
    {
        durable::Step step;
        std::string path;
    };
    QList<Taken> steps;

    // Whether a step of this kind on a path ending so was taken after step `from`.
    int find(durable::Step step, const std::string& ending, int from = 0) const
    {
        // Begins at step `from` itself and gives the index, or -1 when nothing matches. An empty
        // ending matches every path.
        for (int i = from; i < steps.size(); ++i) {
            if (steps[i].step == step && steps[i].path.ends_with(ending))
                return i;
        }
        return -1;
    }

private:
    std::string m_failing;
};

// SQLite's own file system with a record of every file it deletes and
// whether it flushed the folder after.
struct DeleteRecord
{
    std::string path;
    bool folderFlushed = false;
};
// Global because SQLite calls back a plain function, which cannot carry a test object along.
QList<DeleteRecord> deletions;
sqlite3_vfs* underlying = nullptr;
// SQLite keeps the pointer it is given at registration, so this must outlive every connection.
sqlite3_vfs recording;

int recordingDelete(sqlite3_vfs*, const char* path, int syncFolder)
{
    // A value other than 0 is SQLite's request to flush the folder after the deletion. The call is
    // then passed on unchanged, so files are really deleted.
    deletions.append({path, syncFolder != 0});
    return underlying->xDelete(underlying, path, syncFolder);
}

} // namespace

class TestDurableFiles final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editsFlushTheJournalsRemoval();
    void createdCatalogueIsFlushed();
    void copyKeepsModeAndIsFlushed();
    void renameWithoutReplacing();
    void removingWhatIsNotThereIsNoStep();
    void failuresNameTheirCause();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestDurableFiles::initTestCase()
{
    // The default file system, wrapped, as the default.
    underlying = sqlite3_vfs_find(nullptr);
    QVERIFY(underlying);
    // Copying the whole structure keeps the other operations of the default file system; only the
    // name and the deletion differ. The 1 at registration makes the wrapper the default for
    // connections opened from then on.
    recording = *underlying;
    recording.zName = "recording";
    recording.xDelete = recordingDelete;
    QCOMPARE(sqlite3_vfs_register(&recording, 1), SQLITE_OK);
}

void TestDurableFiles::init()
{
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && QDir::setCurrent(m_dir->path()));
    deletions.clear();
}

void TestDurableFiles::cleanup()
{
    // The folder is left before it is removed, so the process does not stand in a folder that is
    // being deleted.
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestDurableFiles::editsFlushTheJournalsRemoval()
{
    QVERIFY(fixture::makeCatalogue("wdsj", {{"a", "b", "", "", "", ""}}));
    CatalogueHandle store;
    QVERIFY(store.open("wdsj"));
    // Forgets deletions from making and opening the catalogue, so that the one counted below
    // belongs to the append.
    deletions.clear();
    QVERIFY(store.append({"c", "d"}));
    // The commit ends by deleting the journal: without a flush of the
    // folder, a power cut could bring the journal back to undo the commit.
    QCOMPARE(deletions.size(), 1);
    QVERIFY2(deletions.first().path.ends_with("/wdsj.edb-journal"), deletions.first().path.c_str());
    QVERIFY(deletions.first().folderFlushed);
}

void TestDurableFiles::createdCatalogueIsFlushed()
{
    StepRecorder recorder;
    CatalogueHandle store;
    QVERIFY(store.create("wdsj", catalogues::personalSchema()));
    // Made under a hidden name that is no catalogue's and that the next start
    // clears away, flushed whole right before it is linked to its own name.
    // The link is flushed in its folder, and so is the removal of the
    // temporary.
    const int written = recorder.find(durable::Step::Write, "");
    QVERIFY(written >= 0);
    const std::string temporary = recorder.steps[written].path;
    const QString name = QFileInfo(QString::fromStdString(temporary)).fileName();
    QVERIFY2(temporarynames::isLeftover(name) && !name.endsWith(".edb"), qPrintable(name));
    const int link = recorder.find(durable::Step::Link, "wdsj.edb", written);
    QVERIFY(link > written);
    // The flush must come directly before the link: the final name may only appear once the whole
    // content is on disk. value() gives an empty step for an index outside the list, so a missing
    // neighbour fails the comparison instead of crashing.
    QCOMPARE(recorder.steps.value(link - 1).step, durable::Step::SyncFile);
    QCOMPARE(recorder.steps.value(link - 1).path, temporary);
    QCOMPARE(recorder.steps.value(link + 1).step, durable::Step::SyncFolder);
    const int removal = recorder.find(durable::Step::Remove, temporary, link);
    QVERIFY(removal > link);
    QCOMPARE(recorder.steps.value(removal + 1).step, durable::Step::SyncFolder);
    // Hidden files are listed as well, or a leftover temporary could go unnoticed.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"wdsj.edb"});
}

void TestDurableFiles::copyKeepsModeAndIsFlushed()
{
    QFile program("program");
    QVERIFY(program.open(QIODevice::WriteOnly) && program.write(QByteArray(3 << 20, 'x')) > 0);
    program.close();
    const QFile::Permissions mode =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;
    QVERIFY(program.setPermissions(mode));

    StepRecorder recorder;
    std::string error;
    QVERIFY2(durable::copyFile("program", "copy", error), error.c_str());
    // Both modes are read back, since Qt also reports the current user's rights, which `mode` does
    // not contain.
    QCOMPARE(QFile::permissions("copy"), QFile::permissions("program"));
    QVERIFY(QFile::permissions("copy") & QFile::ExeOwner);
    QCOMPARE(fixture::fileBytes("copy"), fixture::fileBytes("program"));
    // A missing flush gives -1 and cannot pass as the later step.
    QVERIFY(recorder.find(durable::Step::SyncFile, "copy") >
            recorder.find(durable::Step::Copy, "copy"));
    // It never writes over a file that is there.
    QVERIFY(!durable::copyFile("program", "copy", error));
    QCOMPARE(error, std::string(std::strerror(EEXIST)));
}

void TestDurableFiles::renameWithoutReplacing()
{
    QVERIFY(fixture::makeCatalogue("a", {}) && fixture::makeCatalogue("b", {}));
    const QByteArray b = fixture::fileBytes("b.edb");
    std::string error;
    QVERIFY(!durable::rename("a.edb", "b.edb", false, error));
    QCOMPARE(error, std::string(std::strerror(EEXIST)));
    QCOMPARE(fixture::fileBytes("b.edb"), b);
    // Created only after the refused attempt, so it counts the successful rename alone: the rename
    // and then the flush of its folder.
    StepRecorder recorder;
    QVERIFY(durable::rename("a.edb", "c.edb", false, error));
    QCOMPARE(recorder.steps.size(), 2);
    QCOMPARE(recorder.steps[1].step, durable::Step::SyncFolder);
    QVERIFY(!QFileInfo::exists("a.edb") && QFileInfo::exists("c.edb"));
}

void TestDurableFiles::removingWhatIsNotThereIsNoStep()
{
    StepRecorder recorder;
    std::string error;
    // An absent file counts as removed: the call succeeds without touching the disk.
    QVERIFY(durable::remove("nothing", error));
    QCOMPARE(recorder.steps.size(), 0);
}

void TestDurableFiles::failuresNameTheirCause()
{
    QFile junk("junk.edb");
    QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write(QByteArray(4096, 'j')) > 0);
    junk.close();
    std::string error;
    QVERIFY(!storefiles::copyDatabase("junk.edb", "copy.edb", error));
    // SQLite's own text for a file without a database header; the list below shows that no
    // half-made copy stays.
    QCOMPARE(error, std::string("file is not a database"));
    QCOMPARE(QDir().entryList(QDir::Files), QStringList{"junk.edb"});

    QVERIFY(fixture::makeCatalogue("data", {}));
    // From here on every step on a path ending in copy.edb fails as if the disk were full. The
    // source is made before, so its creation is not affected.
    StepRecorder recorder("copy.edb");
    QVERIFY(!storefiles::copyDatabase("data.edb", "copy.edb", error));
    QCOMPARE(error, std::string(std::strerror(ENOSPC)));
    QVERIFY(!durable::replaceFile("copy.edb", "bytes", error));
    QCOMPARE(error, std::string(std::strerror(ENOSPC)));
    // Neither the copy nor a hidden temporary may remain after the two failures.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden), (QStringList{"data.edb", "junk.edb"}));
}

QTEST_GUILESS_MAIN(TestDurableFiles)
#include "TestDurableFiles.moc"
