/*
 * Drives backup, restore and clearing of the catalogues through a real main window, and checks the
 * messages shown and the bytes left on disk. The process's current folder is the working folder,
 * so catalogue names, the backup folder and snapshots are all relative to it, and a test that
 * changes folder has to change back. Most tests take a snapshot, act, and compare again, which
 * catches stray temporaries as well as changed data. Failures are injected through one global step
 * hook in the durable layer, which sees file steps in order and can turn one into an I/O error.
 * What a failed action leaves behind is then finished or undone by the same start-up code the
 * program uses.
 */
#include "BackupManifest.h"
#include "BackupSet.h"
#include "CatalogueRestore.h"
#include "Dialogs.h"
#include "DurableFiles.h"
#include "FileCheck.h"
#include "MainWindowHarness.h"
#include "StoreFixture.h"
#include "Text.h"
#include "TreeView.h"
#include "UnfinishedWork.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sqlite3.h>

using namespace harness;

namespace {

// The contents differ from set to set so that a test can tell whose data it reads: recipes and
// personal are the live catalogues, otherRecipes and olderPersonal the backed-up ones. After a
// refused or undone restore the first entry must still read 甲一 and not 丙一.
const Entries recipes = sixFields({{"甲类", "甲一", "原料"}, {"乙类", "乙一"}});
const Entries personal = sixFields({{"我的", "粥"}, {"我的", "汤"}});
const Entries otherRecipes = sixFields({{"丙类", "丙一"}});
const Entries olderPersonal = sixFields({{"旧的", "备份"}});

// A relative name: it resolves against the current folder at the moment of use, so code that
// changes folder first has to make it absolute.
const QString backupFolder = QString::fromUtf8(backupset::folderName);
const QString manifestName = QString::fromUtf8(backupManifestName);
// A fixed date that the tests look for again: the restore question must show it as 2024年5月1日
// 09:30, and the edited manifest is changed at 2024-05-01T.
const QDateTime setDate(QDate(2024, 5, 1), QTime(9, 30));

// The catalogues are made before the window starts, and the && chain stops at the first failure,
// so the window is not started over half a fixture.
bool startWith(MainWindowHarness& h)
{
    return h.isValid() && h.makeCatalogue("data", recipes) && h.makeCatalogue("wdsj", personal) &&
           h.start();
}

// Opening for writing truncates, so an existing file is replaced whole. A folder that doesn't
// exist is not created; the open fails and the result is false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Dot files are left out, because QDir::Files alone skips hidden entries. Use hiddenFilesIn as
// well where leftovers matter.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Hidden files: where temporaries and records would be left behind.
QStringList hiddenFilesIn(const QString& folder)
{
    // QDir::Hidden adds hidden files to the visible ones instead of selecting them, so the names
    // are filtered again for a leading dot.
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

// A backup made through the window copies the running executable, which here is the test itself,
// so its name has to be looked up. Sets made by writeSet hold a file called vandrel instead.
QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString plain(const QString& text)
{
    return message(0, defaultTitle(), text);
}

// The system's own wording for an errno value, so a test can check that an injected error reached
// the details shown to the user.
QString systemWords(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Every file and folder under `folder`, hidden ones too, with the bytes of
// each: what an action that changed nothing must leave as it found it.
using Tree = QMap<QString, QByteArray>;
// Keys are relative to the folder, so snapshots taken at different times compare directly. Folders
// get a marker value, which makes an empty folder that appeared or vanished show up as a
// difference too.
Tree snapshot(const QString& folder = QStringLiteral("."))
{
    Tree tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(folder).relativeFilePath(path),
                    it.fileInfo().isDir() ? QByteArray("<folder>") : fixture::fileBytes(path));
    }
    return tree;
}

// The catalogues of a working folder, or of a snapshot of one, with their bytes.
Tree cataloguesIn(const Tree& tree)
{
    Tree catalogues;
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        // A slash in the key means the file lies in a subfolder, such as 数据库备份/data.edb. Those
        // belong to a backup set and not to the working folder's own catalogues.
        if (!it.key().contains(QLatin1Char('/')) && it.key().endsWith(".edb"))
            catalogues.insert(it.key(), it.value());
    }
    return catalogues;
}

Tree cataloguesIn(const QString& folder)
{
    return cataloguesIn(snapshot(folder));
}

// Catalogues with these entries, made in a folder of their own.
bool makeCatalogues(const QString& folder, const QMap<QString, Entries>& catalogues)
{
    // makeCatalogue writes into the current folder, so this moves there for the duration. The way
    // back stands before ok in the last line, so it is taken even when a catalogue could not be
    // made.
    const QString here = QDir::currentPath();
    bool ok = QDir().mkpath(folder) && QDir::setCurrent(folder);
    for (auto it = catalogues.begin(); ok && it != catalogues.end(); ++it)
        ok = MainWindowHarness::makeCatalogue(it.key(), it.value());
    return QDir::setCurrent(here) && ok;
}

// A small stand-in for the program, executable like it.
QString makeProgram()
{
    // The path is absolute because callers change the current folder between making the file and
    // using it. An existing file is reused, so repeated calls are harmless.
    const QString path = QDir::current().filePath(QStringLiteral("vandrel"));
    if (!QFileInfo::exists(path)) {
        writeFile(path, "#!/bin/sh\n");
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    return path;
}

// A backup set in 数据库备份 of catalogues with these entries.
bool writeSet(const QMap<QString, Entries>& catalogues, const QDateTime& date = setDate)
{
    const QString source = QDir::current().filePath(QStringLiteral("set-source"));
    const QString program = makeProgram();
    const bool ok =
        makeCatalogues(source, catalogues) &&
        backupset::write(source, QDir::current().filePath(backupFolder), program, date).ok;
    // The removals come before ok in the chain, so the scaffolding goes even when the set could
    // not be written. Only the backup folder is left, and later snapshots and backups don't pick
    // up set-source or vandrel.
    return QDir(source).removeRecursively() && QFile::remove(program) && ok;
}

// Copies every file and folder under `from` into `to`.
bool copyTree(const QString& from, const QString& to)
{
    // Once one entry fails nothing further is copied. QFile::copy refuses to overwrite, so the
    // target must not yet hold files of the same names.
    bool ok = QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        ok = ok && (entry.isDir() ? copyTree(entry.filePath(), target)
                                  : QFile::copy(entry.filePath(), target));
    }
    return ok;
}

// What startWithSet copies: made once, as making catalogues and sets costs
// a flush for every commit.
QString setTemplate;

// The set is written first and the live catalogues after it, with different contents under the
// same names. slys exists only in the set, which lets the tests cover a restore that adds a file
// and not just ones that replace.
bool makeSetTemplate(const QString& folder)
{
    const QString here = QDir::currentPath();
    const bool ok =
        QDir::setCurrent(folder) &&
        writeSet({{"data", otherRecipes}, {"wdsj", olderPersonal}, {"slys", recipes}}) &&
        MainWindowHarness::makeCatalogue("data", recipes) &&
        MainWindowHarness::makeCatalogue("wdsj", personal);
    setTemplate = folder;
    return QDir::setCurrent(here) && ok;
}

// The program over data and wdsj, and a set of other contents with slys,
// which the working folder lacks.
bool startWithSet(MainWindowHarness& h)
{
    // The copy has to be complete before the window starts, because the window opens the
    // catalogues it finds then.
    return h.isValid() && copyTree(setTemplate, QDir::currentPath()) && h.start();
}

// True only if all three catalogues carry the set's contents. A restore that stopped after one or
// two files, or that forgot the added slys, gives false.
bool isRestored()
{
    return MainWindowHarness::storedEntries("data") == otherRecipes &&
           MainWindowHarness::storedEntries("wdsj") == olderPersonal &&
           MainWindowHarness::storedEntries("slys") == recipes;
}

std::optional<BackupManifest> readManifest(const QString& folder)
{
    // The reason for a failed parse is dropped; callers only test whether a manifest came back.
    QString error;
    return BackupManifest::fromText(fixture::fileBytes(QDir(folder).filePath(manifestName)), error);
}

// Overwrites 64 bytes in the middle of the records of a catalogue: those of
// the entry whose name is `name` (GBK in the file).
bool damageRecords(const QString& path, const QString& name)
{
    QByteArray bytes = fixture::fileBytes(path);
    const int at = bytes.indexOf(QByteArray::fromStdString(text::utf8ToGbk(name.toStdString())));
    if (at < 0)
        return false;
    // 64 bytes are replaced by 64 bytes, so the file keeps its length. The damage then has to be
    // found by checksum or by reading the records, as a comparison of sizes would pass.
    bytes.replace(at, 64, QByteArray(64, '\xFF'));
    return writeFile(path, bytes);
}

// Records every file step from now on and fails the n-th (from 1) as an
// I/O error would; 0 fails none.
class StepFaults final
{
public:
    // The step is appended before the test, so the list's size is the number of the current step:
    // with failAt 3 the first two pass and the third gets EIO. With 0 nothing matches, since the
    // size is at least 1 by then. Steps after the failing one succeed and are recorded too, so the
    // clearing up that follows a failure can run.
    explicit StepFaults(int failAt = 0) : m_failAt(failAt)
    {
        durable::setStepHook([this](durable::Step step, const std::string& path) {
            steps.append({step, QFile::decodeName(path.c_str())});
            return steps.size() == m_failAt ? EIO : 0;
        });
    }
    // The hook holds a pointer to this object, so it must be cleared before the object goes. For
    // the same reason the class can't be copied.
    ~StepFaults() { durable::setStepHook({}); }
    StepFaults(const StepFaults&) = delete;
    StepFaults& operator=(const StepFaults&) = delete;

    // Tells whether the n-th step was reached at all. False with a positive failAt means the
    // action took fewer steps than that, and so ran without a fault.
    bool failed() const { return m_failAt > 0 && steps.size() >= m_failAt; }

    struct Taken
    {
        durable::Step step;
        QString path;
    };
    // Indexed from 0 while faults are counted from 1: step n is at index n - 1.
    QList<Taken> steps;

private:
    int m_failAt = 0;
};

// The index of the first step of this kind whose path ends so, from `from` on; -1 for none.
int findStep(const QList<StepFaults::Taken>& steps, durable::Step step, const QString& ending,
             int from = 0)
{
    // The search includes `from` itself. An empty ending matches every path, which finds the first
    // step of a kind wherever it happened; a leading slash in the ending makes it match a whole
    // file name.
    for (int i = from; i < steps.size(); ++i) {
        if (steps[i].step == step && steps[i].path.endsWith(ending))
            return i;
    }
    return -1;
}

int findLastStep(const QList<StepFaults::Taken>& steps, durable::Step step, const QString& ending)
{
    // The condition tests i before lowering it, so the body sees size - 1 down to 0, and an empty
    // list ends the loop at once.
    for (int i = steps.size(); i-- > 0;) {
        if (steps[i].step == step && steps[i].path.endsWith(ending))
            return i;
    }
    return -1;
}

QString describeSteps(const QList<StepFaults::Taken>& steps)
{
    QStringList lines;
    for (const StepFaults::Taken& taken : steps)
        lines << QStringLiteral("%1 %2").arg(static_cast<int>(taken.step)).arg(taken.path);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs each private slot as a test, with initTestCase first. A slot whose name ends in
// _data supplies the rows for the test of the same name, which then runs once per row.
class TestDataFiles final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backupTwice();
    void backupIsASnapshotOfWhatIsCommitted();
    void backupKeepsOtherFilesAndDropsOldCatalogues();
    void failedBackupLeavesEarlierSet();
    void failureAtEachBackupStep();
    void backupCutShortIsCompletedAtStart();
    void restore_data();
    void restore();
    void restoreAnsweredNo();
    void restoreWithoutBackupFolder();
    void restoreFromFolderWithoutCatalogues();
    void refusedBackupSet_data();
    void refusedBackupSet();
    void restoreBlockedByFolder();
    void failureAtEachRestoreStep();
    void restoreThatCannotBeUndone_data();
    void restoreThatCannotBeUndone();
    void backupRefusedWhileARestoreIsUnfinished();
    void everyStepIsFlushedInOrder_data();
    void everyStepIsFlushedInOrder();
    void leftoversRemoved();
    void journalsAtStart_data();
    void journalsAtStart();
    void clearing_data();
    void clearing();

private:
    // Owns the folder that setTemplate names, and removes it when the test object is destroyed, so
    // it has to be a member and not a local of initTestCase.
    QTemporaryDir m_template;
};

void TestDataFiles::initTestCase()
{
    // If this check fails Qt Test skips the remaining tests, so none of them runs over an
    // incomplete template.
    QVERIFY(m_template.isValid() && makeSetTemplate(m_template.path()));
}

void TestDataFiles::backupTwice()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    // In these tests toolbar slot 4 is the backup, 5 the restore and 6 the clearing. The first two
    // are also reached through the menu, as 数据备份 and 数据恢复.
    h.clickToolbarSlot(4);
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    // The line under it says where the set went, as a full path.
    const QString where = ui::Dialogs::shown().last().note;
    // Both sides are made canonical before they are compared, so a temporary folder reached
    // through a symbolic link still counts as the same place.
    QVERIFY2(QDir::isAbsolutePath(where) && QFileInfo(where).isDir() &&
                 QFileInfo(where).canonicalFilePath() ==
                     QFileInfo(backupFolder).canonicalFilePath(),
             qPrintable(where));
    QCOMPARE(ui::Dialogs::shown().last().details, QString());
    QCOMPARE(filesIn(backupFolder),
             (QStringList{"data.edb", programName(), "wdsj.edb", manifestName}));
    QCOMPARE(fixture::fileBytes(backupFolder + "/" + programName()),
             fixture::fileBytes(QCoreApplication::applicationFilePath()));
    // The program copy can be run like the program.
    QCOMPARE(QFileInfo(backupFolder + "/" + programName()).permissions(),
             QFileInfo(QCoreApplication::applicationFilePath()).permissions());
    const std::optional<BackupManifest> first = readManifest(backupFolder);
    QVERIFY(first);
    QCOMPARE(first->files.size(), 3);
    // Its last line is the checksum of the others, and the text read back
    // writes the same bytes again.
    const QByteArray written = fixture::fileBytes(backupFolder + "/" + manifestName);
    // Starting the search at size - 2 skips the newline that ends the text. For "a\nb\n", of 4
    // bytes, it starts at 2 and finds the newline at 1, so sealedUpTo is 2: "a\n" is what the
    // checksum covers and "b\n" is the last line.
    const qsizetype sealedUpTo = written.lastIndexOf('\n', written.size() - 2) + 1;
    QCOMPARE(written.mid(sealedUpTo),
             "sha256\t" +
                 QCryptographicHash::hash(written.left(sealedUpTo), QCryptographicHash::Sha256)
                     .toHex() +
                 "\n");
    QCOMPARE(first->toText(), written);
    for (const BackupManifest::File& file : first->files) {
        qint64 size = 0;
        QByteArray sha256;
        QString error;
        // The fingerprint is computed afresh from the file in the backup folder and not taken from
        // the source, so this proves that the manifest describes what was really written.
        QVERIFY(backupset::fingerprint(backupFolder + "/" + file.name, size, sha256, error));
        QCOMPARE(size, file.size);
        QCOMPARE(sha256, file.sha256);
        QCOMPARE(file.isProgram, file.name == programName());
    }
    // The date comes from the clock at the time of the backup, so it can only be checked to within
    // a margin, here a minute either way.
    QVERIFY(qAbs(first->date.secsTo(QDateTime::currentDateTime())) < 60);

    // A second backup replaces the set.
    QVERIFY(h.appendEntries("wdsj", {{"我的", "茶"}}));
    // Shown dialogs pile up until cleared. Without this the next check would see the first
    // backup's message as well.
    ui::Dialogs::clearShown();
    h.chooseMenuItem("数据备份");
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    QCOMPARE(filesIn(backupFolder),
             (QStringList{"data.edb", programName(), "wdsj.edb", manifestName}));
    QCOMPARE(hiddenFilesIn(backupFolder), QStringList());
    QVERIFY(backupset::examine(backupFolder).faults.isEmpty());
    // storedEntries reads a catalogue of the current folder, so the test steps into the set to
    // read it. The folder is a direct child, so .. leads back.
    QDir::setCurrent(backupFolder);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), personal + sixFields({{"我的", "茶"}}));
    QCOMPARE(MainWindowHarness::storedEntries("data"), recipes);
    QDir::setCurrent("..");
}

void TestDataFiles::backupIsASnapshotOfWhatIsCommitted()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    // Another writer is halfway through a transaction.
    CatalogueHandle writer;
    QVERIFY(writer.open("wdsj"));
    // The scope lives until the end of the test, so the transaction is open during the whole
    // backup. It is declared after the writer and therefore ends before it.
    CatalogueHandle::WriteScope scope(writer);
    QVERIFY(writer.append({"未完", "写入"}));

    h.clickToolbarSlot(4);
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    QDir::setCurrent(backupFolder);
    // Only the committed entries may be in the copy. Had the half-done append come along, the list
    // would hold a third entry, 未完.
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), personal);
    QDir::setCurrent("..");
}

void TestDataFiles::backupKeepsOtherFilesAndDropsOldCatalogues()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    // The earlier set had slys, which the working folder no longer has.
    QVERIFY(writeSet({{"data", otherRecipes}, {"slys", recipes}}));
    // The user's own note and an earlier safety folder sit beside the set. A backup replaces its
    // own files there and must leave both alone.
    QVERIFY(writeFile(backupFolder + "/说明.txt", "mine"));
    QVERIFY(QDir().mkpath(backupFolder + "/恢复前的数据-20240101-000000"));
    QVERIFY(startWith(h));

    h.clickToolbarSlot(4);
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    // slys.edb is gone, and so is vandrel, the earlier set's program copy, which the new one under
    // another name replaces. 说明.txt stays.
    QCOMPARE(filesIn(backupFolder),
             (QStringList{"data.edb", programName(), "wdsj.edb", manifestName, "说明.txt"}));
    QCOMPARE(fixture::fileBytes(backupFolder + "/说明.txt"), QByteArray("mine"));
    QVERIFY(QFileInfo(backupFolder + "/恢复前的数据-20240101-000000").isDir());
    const backupset::Examined set = backupset::examine(backupFolder);
    QCOMPARE(set.faults, QStringList());
    QCOMPARE(set.catalogues.size(), 2);
}

void TestDataFiles::failedBackupLeavesEarlierSet()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.clickToolbarSlot(4);
    const Tree earlier = snapshot(backupFolder);
    // A file named like a catalogue that is none.
    QVERIFY(writeFile("junk.edb", "not a database at all"));
    // This makes the live wdsj differ from its copy in the set. If the failing backup had replaced
    // even that one file, the snapshots would no longer match.
    QVERIFY(h.appendEntries("wdsj", {{"我的", "茶"}}));

    ui::Dialogs::clearShown();
    h.clickToolbarSlot(4);
    const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
    QCOMPARE(messages(),
             QStringList{message(16, "错误", "数据备份失败，原有的备份未作任何改动！")});
    QVERIFY2(shown.first().details.startsWith("junk.edb："), qPrintable(shown.first().details));
    QVERIFY2(!shown.first().details.contains("未知错误") &&
                 !shown.first().details.contains("Unknown error"),
             qPrintable(shown.first().details));
    // Not one file of the earlier set was replaced, and nothing half-made is left.
    QCOMPARE(snapshot(backupFolder), earlier);
}

// Fails the first file step of a backup, then the second, and so on until a run gets through. Each
// failure may leave one of two states: the earlier set untouched, or a new set fully written that
// finishPending can put in place. Nothing in between is accepted.
void TestDataFiles::failureAtEachBackupStep()
{
    MainWindowHarness h;
    QVERIFY(h.isValid());
    const QString work = QDir::current().filePath("work");
    const QString folder = QDir::current().filePath(backupFolder);
    const QString program = makeProgram();
    const QDateTime later = setDate.addDays(1);
    QVERIFY(makeCatalogues("earlier", {{"data", recipes}, {"slys", recipes}}));
    QVERIFY(makeCatalogues(work, {{"data", otherRecipes}, {"wdsj", personal}}));

    // The loop has no bound of its own. It ends when n exceeds the number of steps a backup takes,
    // because then no fault is injected and the backup succeeds.
    for (int n = 1;; ++n) {
        // Each round starts from a newly written earlier set, since the round before may have left
        // the new one in its place. On the first round there is no folder yet, which Qt counts as
        // removed.
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(backupset::write(QDir::current().filePath("earlier"), folder, program, setDate).ok);
        const Tree before = snapshot(folder);
        backupset::Written written;
        StepFaults faults(n);
        written = backupset::write(work, folder, program, later);
        // The hook comes off before the checks, so finishPending below runs undisturbed and its
        // steps are not added to the list.
        durable::setStepHook({});
        // value() gives an empty entry when the index is out of range, which happens in the last
        // round, where only n - 1 steps were taken.
        const QString at = QStringLiteral("step %1: %2").arg(n).arg(faults.steps.value(n - 1).path);
        if (!faults.failed()) {
            QVERIFY2(written.ok, qPrintable(at));
            // Guards the test itself. If the hook were never called, the first round would succeed
            // at n = 1 and nothing would have been tested.
            QVERIFY2(n > 20, qPrintable(describeSteps(faults.steps)));
            break;
        }
        QVERIFY2(!written.ok, qPrintable(at));
        QVERIFY2(written.causes.join("\n").contains(systemWords(EIO)),
                 qPrintable(at + ": " + written.causes.join("\n")));
        // Not pending means the new set was never ready to go in, so the folder must match byte
        // for byte, hidden files included.
        if (!written.pending) {
            const Tree after = snapshot(folder);
            QVERIFY2(after == before, qPrintable(at + ": " + QStringList(after.keys()).join(", ") +
                                                 " / " + QStringList(before.keys()).join(", ")));
            continue;
        }
        // Cut short once every file was written: the next attempt puts the
        // whole new set in place.
        QString error;
        QVERIFY2(backupset::finishPending(folder, error), qPrintable(at + ": " + error));
        const backupset::Examined set = backupset::examine(folder);
        QVERIFY2(set.faults.isEmpty(), qPrintable(at + ": " + set.faults.join("\n")));
        // The two sets are dated a day apart, so the date shows whose manifest is in force. The
        // file list below also shows that slys, which only the earlier set had, was dropped.
        QCOMPARE(set.date, later);
        QCOMPARE(filesIn(folder), (QStringList{"data.edb", "vandrel", "wdsj.edb", manifestName}));
        QCOMPARE(hiddenFilesIn(folder), QStringList());
    }
}

void TestDataFiles::backupCutShortIsCompletedAtStart()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    // Every file is written, but the manifest can't take its name.
    durable::setStepHook([](durable::Step step, const std::string& path) {
        // Only the rename is refused, and only onto the manifest's name, so the other files do
        // take their places. The refusal lasts as long as the hook is set, whatever the number of
        // attempts.
        return step == durable::Step::Rename && path.ends_with(backupManifestName) ? EIO : 0;
    });
    h.clickToolbarSlot(4);
    durable::setStepHook({});
    QCOMPARE(messages(), QStringList{message(16, "错误", "数据备份未能全部完成！")});
    const QString details = ui::Dialogs::shown().first().details;
    QVERIFY2(details.contains(manifestName + "：" + systemWords(EIO)) && details.contains("下次"),
             qPrintable(details));
    // The record is still there and the manifest is not: this is how the next start knows that a
    // complete set is waiting for its last step.
    QVERIFY(QFileInfo::exists(backupFolder + "/" + backupset::pendingName));
    QVERIFY(!QFileInfo::exists(backupFolder + "/" + manifestName));

    // The result checked here is that of a restore, and none was begun. That the backup was
    // completed shows in the checks that follow.
    QCOMPARE(unfinishedwork::finish(QDir::currentPath()).restore.result, restoring::Outcome::Result::None);
    QCOMPARE(hiddenFilesIn(backupFolder), QStringList());
    const backupset::Examined set = backupset::examine(backupFolder);
    QCOMPARE(set.faults, QStringList());
    QCOMPARE(set.catalogues.size(), 2);
    QVERIFY(qAbs(set.date.secsTo(QDateTime::currentDateTime())) < 60);
}

void TestDataFiles::restore_data()
{
    // The second column only counts when there is a manifest; without one the test just deletes
    // the file.
    QTest::addColumn<bool>("withManifest");
    QTest::addColumn<bool>("withChecksum");
    QTest::newRow("set written by a backup") << true << true;
    QTest::newRow("manifest of the previous version, without checksum") << true << false;
    QTest::newRow("folder of an earlier version") << false << false;
}

void TestDataFiles::restore()
{
    QFETCH(bool, withManifest);
    QFETCH(bool, withChecksum);
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    const QString manifest = backupFolder + "/" + manifestName;
    if (!withManifest)
        QVERIFY(QFile::remove(manifest));
    if (withManifest && !withChecksum) {
        // As the previous version wrote it: its own first line, no checksum line.
        QByteArray text = fixture::fileBytes(manifest);
        QVERIFY(text.startsWith("Vandrel backup 2\n"));
        // Drops the last line, the checksum, by looking for the newline before the final one.
        text = text.left(text.lastIndexOf('\n', text.size() - 2) + 1);
        // In "Vandrel backup 2" the digit is at index 15, after 7 letters, a space, 6 letters and
        // another space. Both changes are needed: a manifest that keeps the 2 but has no checksum
        // line is refused, as refusedBackupSet shows.
        text[15] = '1';
        QVERIFY(writeFile(manifest, text));
    }
    const QByteArray before = fixture::fileBytes("wdsj.edb");
    const QByteArray data = fixture::fileBytes("data.edb");

    h.clickToolbarSlot(5);
    const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
    QCOMPARE(shown.size(), 3);
    const ui::Dialogs::Shown& question = shown[0];
    QCOMPARE(question.code, int(ui::Dialogs::YesNo));
    // The button preselected for the user is No, since a restore overwrites data. The test sets no
    // answer and counts on the dialogs then answering Yes.
    QCOMPARE(question.defaultAnswer, ui::Dialogs::No);
    QCOMPARE(question.title, QStringLiteral("注意！"));
    QVERIFY2(question.text.contains("软件将结束"), qPrintable(question.text));
    if (withManifest)
        QVERIFY2(question.text.contains("2024年5月1日 09:30的备份"), qPrintable(question.text));
    else
        QVERIFY2(question.text.contains("没有备份清单"), qPrintable(question.text));
    // mid(1) skips the question, whose text varies with the manifest and was checked above.
    QCOMPARE(messages().mid(1),
             (QStringList{plain("数据恢复完毕！"), message(64, "系统提示！", "请重新启动软件！")}));
    QVERIFY(!h.window().isVisible());
    QVERIFY(isRestored());
    QCOMPARE(hiddenFilesIn("."), QStringList());

    // The files as they were are kept where the message says.
    const QStringList safety =
        QDir(backupFolder).entryList({"恢复前的数据-*"}, QDir::Dirs, QDir::Name);
    QCOMPARE(safety.size(), 1);
    const QString kept = backupFolder + "/" + safety.first();
    QVERIFY2(shown[1].note.contains(safety.first()), qPrintable(shown[1].note));
    // slys.edb is not among them, because the working folder had none before the restore.
    QCOMPARE(filesIn(kept), (QStringList{"data.edb", "wdsj.edb"}));
    QCOMPARE(fixture::fileBytes(kept + "/wdsj.edb"), before);
    QCOMPARE(fixture::fileBytes(kept + "/data.edb"), data);
}

void TestDataFiles::restoreAnsweredNo()
{
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    const Tree before = snapshot();
    // Has to be set before the menu item is chosen, as the question is answered while the restore
    // runs.
    ui::Dialogs::setNextAnswer(ui::Dialogs::No);
    h.chooseMenuItem("数据恢复");
    QCOMPARE(ui::Dialogs::shown().size(), 1);
    QCOMPARE(ui::Dialogs::shown().first().code, int(ui::Dialogs::YesNo));
    QCOMPARE(snapshot(), before);
    QVERIFY(h.window().isVisible());
    // The window must still work on the old data and not merely be visible. Item 1 is the first
    // entry below the first category, and box 7 shows its name.
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
}

void TestDataFiles::restoreWithoutBackupFolder()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.chooseMenuItem("数据恢复");
    QCOMPARE(messages(), QStringList{message(64, "系统提示！", "没有找到备份文件夹！")});
    QVERIFY(h.window().isVisible());
    // The store still has data open, so the refusal came before anything was closed.
    QCOMPARE(h.store.alias(), std::string("data"));
}

void TestDataFiles::restoreFromFolderWithoutCatalogues()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    QVERIFY(QDir().mkdir(backupFolder));
    QVERIFY(writeFile(backupFolder + "/说明.txt", "mine"));
    const Tree before = snapshot();
    h.clickToolbarSlot(5);
    // This is the only message: with nothing to restore, the user isn't asked to confirm first.
    QCOMPARE(messages(),
             QStringList{message(64, "系统提示！", "备份文件夹中没有可以恢复的数据！")});
    QVERIFY(h.window().isVisible());
    QCOMPARE(snapshot(), before);
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
}

void TestDataFiles::refusedBackupSet_data()
{
    // The word in this column is tested by its beginning and its end, so parts combine: "damage,
    // no manifest" both damages the records and deletes the manifest. A new row must avoid
    // matching a branch it doesn't mean.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("reported"); // what the details say of the file, as a pattern

    // Without a mismatch against the manifest the damage has to be found in the file itself. More
    // than one check can find it, so any of these wordings is accepted.
    const QString found =
        "wdsj\\.edb：(完整性检查|第 \\d+ 条记录|不是(可以读取|完好)的数据库|记录无法读出)";
    QTest::newRow("records overwritten") << "damage"
                                         << "wdsj\\.edb：内容与备份清单不符";
    QTest::newRow("records overwritten, manifest made to agree") << "damage, agree" << found;
    QTest::newRow("records overwritten, no manifest") << "damage, no manifest" << found;
    QTest::newRow("not a database, no manifest") << "garbage, no manifest"
                                                 << "wdsj\\.edb：不是可以读取的数据库文件";
    QTest::newRow("file of the manifest missing")
        << "missing"
        << "slys\\.edb：备份清单中有这个文件，但它不在备份文件夹中";
    QTest::newRow("file of another set") << "other set"
                                         << "data\\.edb：(内容|大小)与备份清单不符";
    QTest::newRow("size not as listed") << "longer"
                                        << "data\\.edb：大小与备份清单不符";
    QTest::newRow("catalogue not listed") << "unlisted"
                                          << "xksj\\.edb：不在备份清单中";
    QTest::newRow("manifest cut short") << "manifest cut"
                                        << "备份清单\\.txt：不是完整的备份清单";
    QTest::newRow("manifest's date edited") << "date edited"
                                            << "备份清单\\.txt：校验值不符";
    QTest::newRow("manifest's size edited") << "size edited"
                                            << "备份清单\\.txt：校验值不符";
    QTest::newRow("manifest's checksum removed") << "checksum removed"
                                                 << "备份清单\\.txt：没有校验值";
}

void TestDataFiles::refusedBackupSet()
{
    QFETCH(QString, fault);
    QFETCH(QString, reported);
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    const QString wdsj = backupFolder + "/wdsj.edb";
    const QString manifest = backupFolder + "/" + manifestName;
    if (fault.startsWith("damage")) {
        QVERIFY(damageRecords(wdsj, "备份"));
        // The tool finds the damage, as the restore must.
        QVERIFY(!store::checkCatalogueFile(QFile::encodeName(wdsj).toStdString(), "wdsj")
                     .faults.empty());
    }
    if (fault == "damage, agree") {
        std::optional<BackupManifest> listed = readManifest(backupFolder);
        QVERIFY(listed);
        // Sizes and checksums are taken again from the files as they now are, and toText writes
        // the list anew. The manifest then agrees with the damaged file, and only a check of the
        // catalogue's own contents can refuse it.
        for (BackupManifest::File& file : listed->files) {
            QString error;
            QVERIFY(backupset::fingerprint(backupFolder + "/" + file.name, file.size, file.sha256,
                                           error));
        }
        QVERIFY(writeFile(manifest, listed->toText()));
    }
    if (fault.endsWith("no manifest"))
        QVERIFY(QFile::remove(manifest));
    if (fault.startsWith("garbage"))
        QVERIFY(writeFile(wdsj, QByteArray(4096, 'x')));
    if (fault == "missing")
        QVERIFY(QFile::remove(backupFolder + "/slys.edb"));
    // The live data.edb takes the place of the set's. It is a sound catalogue, just not the one
    // listed. The old file is removed first because QFile::copy doesn't overwrite.
    if (fault == "other set")
        QVERIFY(QFile::remove(backupFolder + "/data.edb") &&
                QFile::copy("data.edb", backupFolder + "/data.edb"));
    if (fault == "longer") {
        QFile file(backupFolder + "/data.edb");
        QVERIFY(file.open(QIODevice::Append) && file.write(QByteArray(100, '\0')) == 100);
    }
    if (fault == "unlisted")
        QVERIFY(QFile::copy("wdsj.edb", backupFolder + "/xksj.edb"));
    if (fault == "manifest cut") {
        const QByteArray text = fixture::fileBytes(manifest);
        // The last line is "sha256", a tab, 64 hex digits and a newline, 72 bytes in all. Cutting
        // 10 leaves 62 of them, so the cut falls inside the checksum.
        QVERIFY(writeFile(manifest, text.left(text.size() - 10)));
    }
    if (fault.endsWith("edited")) {
        // One line changed by hand, the rest as the backup wrote it.
        QByteArray text = fixture::fileBytes(manifest);
        const std::optional<BackupManifest> listed = readManifest(backupFolder);
        QVERIFY(listed);
        // The tabs on both sides keep the match to a whole field. A size of 8192 turns "\t8192\t"
        // into "\t18192\t": still a well-formed number, so the edit is left for the checksum to
        // find.
        const QByteArray size = "\t" + QByteArray::number(listed->files.first().size) + "\t";
        const QByteArray from = fault == "date edited" ? "2024-05-01T" : size;
        const QByteArray to = fault == "date edited" ? "2025-05-01T" : "\t1" + size.mid(1);
        QVERIFY(text.contains(from));
        QVERIFY(writeFile(manifest, text.replace(from, to)));
    }
    if (fault == "checksum removed") {
        const QByteArray text = fixture::fileBytes(manifest);
        // The first line keeps its 2, which promises a checksum. The same text with a 1 there is
        // accepted in the restore test, so what is refused is the contradiction between the two.
        QVERIFY(writeFile(manifest, text.left(text.lastIndexOf('\n', text.size() - 2) + 1)));
    }
    // Taken after the fault was made, so any difference later comes from the restore attempt.
    const Tree before = snapshot();

    h.clickToolbarSlot(5);
    const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
    QCOMPARE(messages(),
             QStringList{message(16, "错误", "备份数据不完整或已损坏，未作任何恢复！")});
    const QString details = shown.first().details;
    QVERIFY2(details.contains(QRegularExpression(reported)), qPrintable(details));
    // A damaged file is reported once, not also as a check that could not run.
    QVERIFY2(!(details.contains("完整性检查发现损坏") && details.contains("无法进行完整性检查")),
             qPrintable(details));
    QCOMPARE(snapshot(), before);
    QVERIFY(h.window().isVisible());
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
}

void TestDataFiles::restoreBlockedByFolder()
{
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    // A folder stands where the restored file would go.
    QVERIFY(QDir().mkdir("slys.edb"));
    const Tree before = snapshot();

    h.clickToolbarSlot(5);
    const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
    // The set itself is sound, so the question is asked as usual and the failure only comes
    // afterwards. That is why the first message is skipped here.
    QCOMPARE(messages().mid(1),
             QStringList{message(16, "错误", "数据恢复失败，数据未作任何改动！")});
    QVERIFY2(shown.last().details.startsWith("slys.edb："), qPrintable(shown.last().details));
    // Equal snapshots mean that whatever was already done for the other catalogues was taken back,
    // and that the folder in the way was left standing.
    QCOMPARE(snapshot(), before);
    QVERIFY(h.window().isVisible());
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
}

void TestDataFiles::failureAtEachRestoreStep()
{
    // One restore shows its steps, and where it commits: the removal of its
    // record, flushed.
    QList<StepFaults::Taken> steps;
    {
        MainWindowHarness h;
        QVERIFY(startWithSet(h));
        StepFaults recorder;
        h.clickToolbarSlot(5);
        QCOMPARE(messages().size(), 3);
        steps = recorder.steps;
    }
    // Position of the first removal of the restore's record. The next check wants it well into the
    // run and followed at once by a flush of a folder, since the removal only lasts once that is
    // done.
    const int removal = findStep(steps, durable::Step::Remove, restoring::pendingName);
    QVERIFY2(removal > 10 && steps.value(removal + 1).step == durable::Step::SyncFolder,
             qPrintable(describeSteps(steps)));
    // If the removal is at index 30 it is step 31, and its flush is step 32, so the commit is
    // index + 2.
    const int commit = removal + 2; // counted from 1, as the faults are

    // Each round needs a new harness, because startWithSet copies into the working folder and
    // can't overwrite files from the round before. Steps are numbered by the recorded run, so a
    // restore has to take them in the same order each time.
    for (int n = 1; n <= steps.size(); ++n) {
        MainWindowHarness h;
        QVERIFY(startWithSet(h));
        const Tree before = snapshot();
        StepFaults faults(n);
        h.clickToolbarSlot(5);
        durable::setStepHook({});
        const QString at = QStringLiteral("step %1 of %2 (%3 %4)")
                               .arg(n)
                               .arg(steps.size())
                               .arg(int(steps[n - 1].step))
                               .arg(steps[n - 1].path);
        QVERIFY2(faults.failed(), qPrintable(at));
        const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
        // The flush itself counts as before the commit. If it fails, the removal of the record
        // isn't known to be on disk, so the restore must report failure and put everything back.
        if (n <= commit) {
            QCOMPARE(messages().mid(1),
                     QStringList{message(16, "错误", "数据恢复失败，数据未作任何改动！")});
            QVERIFY2(shown.last().details.contains(systemWords(EIO)),
                     qPrintable(at + ": " + shown.last().details));
            QVERIFY2(snapshot() == before, qPrintable(at));
            QVERIFY(h.window().isVisible());
            QVERIFY(h.clickItem(1));
            QCOMPARE(h.box(7), QStringLiteral("甲一"));
        } else {
            // Only the clearing up after the restore failed: what it left is
            // removed at the next start.
            QCOMPARE(messages().mid(1),
                     (QStringList{plain("数据恢复完毕！"),
                                  message(64, "系统提示！", "请重新启动软件！")}));
            QCOMPARE(unfinishedwork::finish(QDir::currentPath()).restore.result,
                     restoring::Outcome::Result::None);
            QVERIFY2(isRestored(), qPrintable(at));
            QCOMPARE(hiddenFilesIn("."), QStringList());
        }
    }
}

void TestDataFiles::restoreThatCannotBeUndone_data()
{
    // Both rows begin with the same half-undone restore and differ only in what meets it next.
    QTest::addColumn<bool>("restoredAgain"); // else the program is started again
    QTest::newRow("undone at the next start") << false;
    QTest::newRow("undone before the next restore") << true;
}

void TestDataFiles::restoreThatCannotBeUndone()
{
    QFETCH(bool, restoredAgain);
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    const Tree before = snapshot();
    const QString work = QDir::currentPath();
    // slys can't take its name, and data, restored already, can't be put
    // aside again.
    QStringList refused = {work + "/slys.edb", work + "/.data.edb.0.part"};
    durable::setStepHook([&](durable::Step step, const std::string& path) {
        // removeOne finds the path and takes it off the list, so each is refused once and a later
        // attempt goes through. It stands after the test for the kind of step, so a copy or flush
        // of the same path doesn't use up the refusal.
        return (step == durable::Step::Rename || step == durable::Step::Link) &&
                       refused.removeOne(QFile::decodeName(path.c_str()))
                   ? EACCES
                   : 0;
    });
    h.clickToolbarSlot(5);
    durable::setStepHook({});
    // An empty list proves that both refusals happened. Otherwise the messages below could come
    // from some other failure.
    QCOMPARE(refused, QStringList());
    QCOMPARE(messages().mid(1),
             QStringList{message(16, "错误", "数据恢复失败，未能还原全部数据！")});
    const QString details = ui::Dialogs::shown().last().details;
    for (const QString& said : {QString("slys.edb："), QString("data.edb："),
                                QString("恢复前的数据已保存在："), systemWords(EACCES)})
        QVERIFY2(details.contains(said), qPrintable(details));
    // Nothing more may be read or written until the next start.
    QVERIFY(!h.window().isVisible());

    if (restoredAgain) {
        // Its files are put back before another restore begins.
        const QString backup = work + "/" + backupFolder;
        const restoring::Outcome outcome =
            restoring::replaceCatalogues(work, backup, backupset::examine(backup).catalogues);
        QCOMPARE(outcome.result, restoring::Outcome::Result::Restored);
        QVERIFY(isRestored());
        QCOMPARE(hiddenFilesIn("."), QStringList());
        // The new safety folder must hold the data from before the first attempt. Had the
        // unfinished restore not been undone first, the data.edb already restored would have been
        // saved in its place.
        QCOMPARE(cataloguesIn(outcome.safetyFolder), cataloguesIn(before));
        return;
    }
    // The next start puts every file back, and says so.
    ui::Dialogs::clearShown();
    const unfinishedwork::Outcome outcome = unfinishedwork::finish(work);
    QCOMPARE(outcome.restore.result, restoring::Outcome::Result::Undone);
    unfinishedwork::report(nullptr, work, outcome);
    QCOMPARE(messages(), QStringList{message(64, "系统提示！",
                                             "上次中断的数据恢复已经撤销，数据未作任何改动！")});
    // This covers the backup folder as well, so the safety folder named in the details above has
    // to be gone again, and so has the record.
    QCOMPARE(snapshot(), before);
}

void TestDataFiles::backupRefusedWhileARestoreIsUnfinished()
{
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    // The record's presence is enough. Until the restore is settled the working folder may hold a
    // mixture of old and restored files, and a backup of it would replace a good set with that
    // mixture.
    QVERIFY(writeFile(restoring::pendingName, "Vandrel restore pending 1\n"));
    const Tree before = snapshot();
    h.clickToolbarSlot(4);
    QCOMPARE(messages(),
             QStringList{message(16, "错误", "数据备份失败，原有的备份未作任何改动！")});
    QCOMPARE(snapshot(), before);
}

void TestDataFiles::everyStepIsFlushedInOrder_data()
{
    QTest::addColumn<bool>("isBackup");
    QTest::newRow("backup") << true;
    QTest::newRow("restore") << false;
}

// Records one undisturbed run and checks the order of its steps. That order is what keeps an
// interruption recoverable: copies reach the disk first, then the record, and only then do files
// take their places.
void TestDataFiles::everyStepIsFlushedInOrder()
{
    QFETCH(bool, isBackup);
    using durable::Step;
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    const QString work = QDir::currentPath();
    const QString backup = work + "/" + backupFolder;
    StepFaults recorder;
    h.clickToolbarSlot(isBackup ? 4 : 5);
    const QList<StepFaults::Taken> steps = recorder.steps;
    const QString all = describeSteps(steps);
    QVERIFY2(!steps.isEmpty(), "no step taken");

    // Whatever a rename, a removal or a new folder changed is flushed at once.
    for (int i = 0; i < steps.size(); ++i) {
        const Step step = steps[i].step;
        if (step != Step::Rename && step != Step::Link && step != Step::Remove &&
            step != Step::MakeFolder)
            continue;
        const QString folder = QFileInfo(steps[i].path).path();
        // Flushing a file does not flush its name, which is kept in the folder, so the step right
        // after must flush the parent. A change made as the very last step fails too, as no flush
        // can follow it.
        QVERIFY2(i + 1 < steps.size() && steps[i + 1].step == Step::SyncFolder &&
                     steps[i + 1].path == folder,
                 qPrintable(QStringLiteral("step %1 of\n%2").arg(i).arg(all)));
    }
    // Every copy is flushed before anything takes its place.
    for (int i = 0; i < steps.size(); ++i) {
        // The search starts at the copy itself, so a flush of the same path from earlier in the
        // run doesn't count.
        if (steps[i].step == Step::Copy || steps[i].step == Step::Write)
            QVERIFY2(findStep(steps, Step::SyncFile, steps[i].path, i) > i, qPrintable(all));
    }
    const QString folder = isBackup ? backup : work;
    const QString record =
        QString::fromUtf8(isBackup ? backupset::pendingName : restoring::pendingName);
    // The record that lets the next start carry the action through (for a
    // restore, the one that says the copies are all made).
    const int recordPlaced = findLastStep(steps, Step::Rename, "/" + record);
    QVERIFY2(recordPlaced >= 0, qPrintable(all));
    // The copies, and their names in their folder, are on disk before it.
    int lastCopy = -1;
    // The record is also written under a temporary name first, so it is filtered out:
    // .data.edb.0.part counts as a copy, ..vandrel-restore-pending.0.part does not.
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i].step == Step::SyncFile && steps[i].path.endsWith(".part") &&
            !steps[i].path.contains(record))
            lastCopy = i;
    }
    QVERIFY2(lastCopy >= 0, qPrintable(all));
    const int copiesNamed = findStep(steps, Step::SyncFolder, folder, lastCopy);
    QVERIFY2(copiesNamed >= 0 && copiesNamed < recordPlaced, qPrintable(all));
    // No file of the set, or catalogue, takes its place before it.
    const QStringList placed =
        isBackup ? QStringList{"/data.edb", "/wdsj.edb", "/" + programName(), "/" + manifestName}
                 : QStringList{"/data.edb", "/wdsj.edb", "/slys.edb"};
    for (const QString& name : placed) {
        // The first rename onto the name is the one compared, so an early one can't hide behind a
        // later one. A file never placed gives -1, which fails as well.
        const int at = findStep(steps, Step::Rename, folder + name);
        QVERIFY2(at > recordPlaced, qPrintable(name + "\n" + all));
    }
    if (isBackup) {
        // The manifest comes last, then the record goes.
        int lastRename = -1;
        // Only renames within the backup folder itself count. The manifest must be the last of
        // them, so that it never stands beside files still waiting to be replaced.
        for (int i = 0; i < steps.size(); ++i) {
            if (steps[i].step == Step::Rename && QFileInfo(steps[i].path).path() == backup)
                lastRename = i;
        }
        QCOMPARE(lastRename, findStep(steps, Step::Rename, "/" + manifestName));
        QVERIFY(findStep(steps, Step::Remove, "/" + record) >
                findStep(steps, Step::Rename, "/" + manifestName));
    } else {
        // The safety copies are flushed, folder and all, before the record
        // says the restore may go on.
        const int safety = findStep(steps, Step::MakeFolder, "");
        // The empty ending matches any path, so this is the first folder the run makes. The record
        // is placed before it and again after the safety copies, which is why recordPlaced above
        // looks for the last rename.
        QVERIFY(safety > findStep(steps, Step::Rename, "/" + record));
        const QString safetyFolder = steps[safety].path;
        const int safetyCopied = findLastStep(steps, Step::SyncFile, safetyFolder + "/wdsj.edb");
        QVERIFY2(safetyCopied > safety, qPrintable(all));
        const int safetyNamed = findStep(steps, Step::SyncFolder, safetyFolder, safetyCopied);
        QVERIFY2(safetyNamed >= 0 && safetyNamed < recordPlaced, qPrintable(all));
        QVERIFY(findStep(steps, Step::Remove, "/" + record) >
                findLastStep(steps, Step::Rename, "/slys.edb"));
    }
}

void TestDataFiles::leftoversRemoved()
{
    MainWindowHarness h;
    QVERIFY(startWithSet(h));
    // Ours have a leading dot, the file's name, a number and then .part or .old, with -journal
    // after that for SQLite's companion file. Each of the user's names below misses one of these:
    // no number, no leading dot, or another ending.
    const QStringList ours = {".wdsj.edb.0.part", ".wdsj.edb.0.part-journal", ".data.edb.3.old",
                              ".data.edb.3.old-journal", "..vandrel-restore-pending.0.part"};
    const QStringList users = {".notes", ".data.edb.part", "notes.part", ".x.1.partial"};
    for (const QString& name : ours + users) {
        QVERIFY(writeFile(name, "left"));
        QVERIFY(writeFile(backupFolder + "/" + name, "left"));
    }

    // The next start removes ours, here and in the backup folder.
    QCOMPARE(unfinishedwork::finish(QDir::currentPath()).restore.result, restoring::Outcome::Result::None);
    // In name order, as hiddenFilesIn returns them. notes.part isn't hidden, so it is checked by
    // itself.
    QStringList expected = {".data.edb.part", ".notes", ".x.1.partial"};
    QCOMPARE(hiddenFilesIn("."), expected);
    QCOMPARE(hiddenFilesIn(backupFolder), expected);
    QVERIFY(QFileInfo::exists("notes.part"));

    // So does the next backup, in its folder.
    for (const QString& name : ours)
        QVERIFY(writeFile(backupFolder + "/" + name, "left"));
    h.clickToolbarSlot(4);
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    QCOMPARE(hiddenFilesIn(backupFolder), expected);
}

void TestDataFiles::journalsAtStart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    // SQLite zeroes the header as a change ends in this mode, as it is before
    // a cut-short change first flushes its journal: it is never played back.
    QTest::newRow("zeroed header") << "zeroed" << true;
    QTest::newRow("a header without SQLite's mark") << "unmarked" << true;
    // A change cut short after its journal was flushed: rolled back at open.
    QTest::newRow("hot journal") << "hot" << false;
}

void TestDataFiles::journalsAtStart()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    MainWindowHarness h;
    QVERIFY(h.isValid());
    const QString work = QDir::currentPath();
    // The change is made in a folder of its own and its files copied here,
    // as a kill would have left them.
    QVERIFY(makeCatalogues("side", {{"wdsj", personal}}));
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open("side/wdsj.edb", &db), SQLITE_OK);
    const auto run = [&](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (kind == "hot") {
        // A cache too small for the change writes it into the file early,
        // after flushing the journal with its mark.
        QVERIFY(run("PRAGMA cache_size=2; BEGIN; CREATE TABLE scratch(x);"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                    "INSERT INTO scratch SELECT randomblob(1000) FROM n;"));
        // Copied while the transaction is open, so the pair is what a killed process leaves: a
        // partly changed file, and a journal able to undo the change. The ROLLBACK that follows
        // only affects the files in side.
        QVERIFY(QFile::copy("side/wdsj.edb", "wdsj.edb"));
        QVERIFY(QFile::copy("side/wdsj.edb-journal", "wdsj.edb-journal"));
        QVERIFY(run("ROLLBACK;"));
    } else {
        QVERIFY(run("PRAGMA journal_mode=PERSIST; BEGIN; CREATE TABLE scratch(x); ROLLBACK;"));
        QVERIFY(QFile::copy("side/wdsj.edb", "wdsj.edb"));
        QByteArray journal = fixture::fileBytes("side/wdsj.edb-journal");
        // SQLite's journal header is 28 bytes long. Finding them zeroed confirms that PERSIST kept
        // the file and only disabled it, which is the state this row is meant to test.
        QVERIFY(journal.size() >= 512 && journal.startsWith(QByteArray(28, '\0')));
        // The mark is the header's first 8 bytes, and the replacement is just as long, so nothing
        // after it moves.
        if (kind == "unmarked")
            journal.replace(0, 8, "notmark!");
        QVERIFY(writeFile("wdsj.edb-journal", journal));
    }
    QCOMPARE(sqlite3_close(db), SQLITE_OK);
    // Read before the clean-up, so that a journal which stays can be shown to be unchanged and not
    // merely present.
    const QByteArray journal = fixture::fileBytes("wdsj.edb-journal");
    QVERIFY(makeCatalogues(".", {{"data", recipes}}));

    QCOMPARE(unfinishedwork::finish(work).restore.result, restoring::Outcome::Result::None);
    // Must be checked before storedEntries opens the catalogue, because opening it lets SQLite
    // roll a hot journal back and delete it.
    QCOMPARE(QFileInfo::exists("wdsj.edb-journal"), !removed);
    if (!removed)
        QCOMPARE(fixture::fileBytes("wdsj.edb-journal"), journal);
    // Either way the catalogue reads as it was before the change.
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), personal);
    // For the hot row this shows that the read above really played the journal back; in the other
    // rows it was already gone.
    QVERIFY(!QFileInfo::exists("wdsj.edb-journal"));
}

void TestDataFiles::clearing_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestDataFiles::clearing()
{
    QFETCH(bool, yes);
    MainWindowHarness h;
    QVERIFY(startWith(h));
    // Only No has to be set; the Yes row relies on the answer given when none is set.
    if (!yes)
        ui::Dialogs::setNextAnswer(ui::Dialogs::No);
    h.clickToolbarSlot(6);

    const QString warning = message(52, "注意！", "准备清空我的家庭食疗数据！");
    if (yes) {
        QCOMPARE(messages(), (QStringList{warning, plain("我的家庭食疗数据库记录已清空！")}));
        QCOMPARE(MainWindowHarness::storedEntries("wdsj"), Entries());
        // The window moves over to the emptied catalogue: wdsj becomes the open one, data.edb is
        // closed and the tree has no items.
        QCOMPARE(h.store.alias(), std::string("wdsj"));
        QVERIFY(!fixture::openCatalogueFiles().contains("data.edb"));
        QCOMPARE(h.controls().tree->count(), 0);
    } else {
        QCOMPARE(messages(), QStringList{warning});
        QCOMPARE(MainWindowHarness::storedEntries("wdsj"), personal);
        QCOMPARE(h.store.alias(), std::string("data"));
        // Two categories with one entry each make four items, the same as before the question.
        QCOMPARE(h.controls().tree->count(), 4);
        QVERIFY(h.clickItem(1));
        QCOMPARE(h.box(7), QStringLiteral("甲一"));
    }
}

// Supplies main for this test program. The .moc file included after it is needed because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestDataFiles)
#include "TestDataFiles.moc"
