/*
 * Kills child processes in the middle of a backup or a restore, plays the program's next start on
 * what they leave, and checks that the folder then holds one whole state, old or new. The
 * executable serves as its own child: main sends the --backup and --restore arguments to the run
 * functions, and without them runs the tests. Children find their folder through the current
 * directory, so a test must enter its work folder before it starts one. Two tests kill after a
 * delay taken from an unkilled run; the third kills at a counted file step. Recovery itself runs
 * in the test process through unfinishedwork::finish.
 */
#include "BackupManifest.h"
#include "BackupSet.h"
#include "CatalogueRestore.h"
#include "ChildProcess.h"
#include "DataFolder.h"
#include "Dialogs.h"
#include "DurableFiles.h"
#include "StoreFixture.h"
#include "Text.h"
#include "UnfinishedWork.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdlib>
#include <cstring>
#include <signal.h>

namespace {

// The least number of rounds a kill test makes. Both loops go on past it, up to 4 * rounds = 120,
// while an outcome they need has not turned up.
constexpr int rounds = 30;
// Entries per catalogue: about 1.3 MB each.
constexpr int entryCount = 4000;

const QString backupFolder = QString::fromUtf8(backupset::folderName);
const QString manifestName = QString::fromUtf8(backupManifestName);
// The two dates must differ: the backup test tells the earlier set from the later one by date as
// well as by contents.
const QDateTime earlierDate(QDate(2024, 5, 1), QTime(9, 30));
const QDateTime laterDate(QDate(2024, 6, 1), QTime(18, 0));

// The file steps take far less time than the copies between them: a short
// pause before each lets the kill moments, spread evenly over the action,
// fall into every stretch of it, the renames included.
void paceSteps()
{
    // Set in the children alone, so the recovery that the test process runs is not slowed.
    // Returning 0 lets the step go ahead.
    durable::setStepHook([](durable::Step, const std::string&) {
        QThread::msleep(3);
        return 0;
    });
}

// The children work in the current directory: its catalogues are backed up
// into, or restored from, its backup folder; the program copied is ../program.
int runBackup()
{
    const QString work = QDir::currentPath();
    paceSteps();
    // Announced after the hook is set and right before the action, so the time counted from here
    // is that of the paced action.
    fixture::announceReady();
    return backupset::write(work, work + "/" + backupFolder, work + "/../program", laterDate).ok
               ? 0
               : 1;
}

int runRestore()
{
    const QString work = QDir::currentPath();
    // Examined before the child announces itself, so a timed kill falls in the replacing of
    // catalogues and not in this check.
    const backupset::Examined set = backupset::examine(work + "/" + backupFolder);
    if (!set.faults.isEmpty())
        return 2;
    // The exit code 2 above marks a set that was refused, 1 below a restore that did not succeed;
    // the test wants 0 from its unkilled run.
    paceSteps();
    fixture::announceReady();
    return restoring::replaceCatalogues(work, work + "/" + backupFolder, set.catalogues).result ==
                   restoring::Outcome::Result::Restored
               ? 0
               : 1;
}

// Stops dead before file step `allowed` + 1 of a restore, as a kill there would.
int runRestoreStopped(int allowed)
{
    const QString work = QDir::currentPath();
    const backupset::Examined set = backupset::examine(work + "/" + backupFolder);
    if (!set.faults.isEmpty())
        return 2;
    int taken = 0;
    durable::setStepHook([&](durable::Step, const std::string&) {
        // The hook runs before its step, so with `allowed` 0 the first step is never taken, and
        // with 3 the fourth is not. SIGKILL can't be caught: no destructor or cleanup gets to tidy
        // the folder.
        if (++taken > allowed)
            ::raise(SIGKILL);
        return 0;
    });
    fixture::announceReady();
    restoring::replaceCatalogues(work, work + "/" + backupFolder, set.catalogues);
    // Reached when `allowed` covers all the steps. The parent judges this mode by whether the
    // child was killed, so the outcome of the restore is not passed on.
    return 0;
}

// Makes one catalogue per alias in `folder`. The fixture is given a bare alias, so the current
// directory is switched for the length of the loop; the first failure ends it.
bool makeCatalogues(const QString& folder, const QStringList& aliases, const std::string& mark,
                    int count = entryCount)
{
    const QString here = QDir::currentPath();
    bool ok = QDir().mkpath(folder) && QDir::setCurrent(folder);
    // The entry numbers of one folder don't overlap: with a count of 4000 the first alias gets 1
    // to 4000 and the second 4001 to 8000.
    for (int i = 0; ok && i < aliases.size(); ++i)
        ok = fixture::makeCatalogue(aliases[i].toStdString(),
                                    fixture::markedEntries(i * count + 1, (i + 1) * count, mark));
    // The old directory is restored before `ok` is looked at, so that a failure above does not
    // leave the process in `folder`.
    return QDir::setCurrent(here) && ok;
}

// Copies the files directly in `from`, hidden ones included, but no subfolders. QFile::copy does
// not overwrite, so a name already present in `to` makes this fail: callers clear the target
// first. After one failure nothing more is copied.
bool copyFolder(const QString& from, const QString& to)
{
    bool ok = QDir().mkpath(to);
    const QDir source(from);
    for (const QString& name : source.entryList(QDir::Files | QDir::Hidden | QDir::System))
        ok = ok && QFile::copy(source.filePath(name), QDir(to).filePath(name));
    return ok;
}

// The catalogues of a folder, journals included, with their bytes.
using Files = QMap<QString, QByteArray>;
// Counting journals means that one left behind makes the map differ from the expected one, even if
// the catalogues themselves match.
Files cataloguesIn(const QString& folder)
{
    Files files;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.edb"), QStringLiteral("*.edb-journal")}, QDir::Files))
        files.insert(name, fixture::fileBytes(dir.filePath(name)));
    return files;
}

QStringList hiddenFilesIn(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)
        .filter(QRegularExpression(QStringLiteral("^\\.")));
}

QStringList safetyFoldersIn(const QString& backup)
{
    return QDir(backup).entryList({QStringLiteral("恢复前的数据-*")}, QDir::Dirs);
}

// What a set holds, as a restore would take it.
QMap<QString, QByteArray> contents(const backupset::Examined& set)
{
    // Keyed by name, so two sets compare equal when they have the same catalogues with the same
    // hashes. The program copy is not part of it.
    QMap<QString, QByteArray> hashes;
    for (const backupset::Member& member : set.catalogues)
        hashes.insert(member.name, member.sha256);
    return hashes;
}

// The delay of round `round`: the first `rounds` spread evenly over the
// action; later ones, run when a loaded machine made those all miss one of its
// phases, spread over one and a half times its length.
int killMoment(int round, int actionMs)
{
    // For an action of 600 ms, round 0 gives 10 ms, round 1 gives 30 and round 29 gives 590. Round
    // 30 gives 0 and round 31, with 31 * 37 % 30 = 7, gives 210. As 37 and 30 share no factor,
    // thirty later rounds in a row reach thirty different delays, the longest 870 ms.
    return round < rounds ? (2 * round + 1) * actionMs / (2 * rounds)
                          : (round * 37 % rounds) * 3 * actionMs / (2 * rounds);
}

} // namespace

class TestBackupCrash final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void killedBackupLeavesOneWholeSet();
    void killedRestoreIsFinishedOrUndoneAtStart();
    void restoreStoppedAtEachStep();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestBackupCrash::init()
{
    // QtTest calls this before each test function, so each starts in an empty folder of its own.
    // The old directory must be noted before the process moves.
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && QDir::setCurrent(m_dir->path()));
    // The program copy, executable and large enough to take a while.
    QFile program("program");
    // 2 << 20 is 2 MiB.
    QVERIFY(program.open(QIODevice::WriteOnly) && program.write(QByteArray(2 << 20, 'p')) > 0);
    program.close();
    QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    ui::Dialogs::setTestMode(true);
}

void TestBackupCrash::cleanup()
{
    // Leave first: resetting m_dir deletes the folder the process would otherwise still stand in.
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestBackupCrash::killedBackupLeavesOneWholeSet()
{
    const QString root = QDir::currentPath();
    const QString work = root + "/work";
    const QString backup = work + "/" + backupFolder;
    // The earlier set has slys, which the working folder no longer has.
    QVERIFY(makeCatalogues("earlier", {"data", "wdsj", "slys"}, "旧"));
    // The two marks give the sets different bytes, hence different hashes, even for catalogues of
    // the same name.
    QVERIFY(makeCatalogues(work, {"data", "wdsj"}, "新"));
    QVERIFY(
        backupset::write(root + "/earlier", root + "/earlier-set", root + "/program", earlierDate)
            .ok);
    // Kept as the reference for what an untouched earlier set contains.
    const backupset::Examined earlier = backupset::examine(root + "/earlier-set");
    QVERIFY2(earlier.faults.isEmpty(), qPrintable(earlier.faults.join("\n")));
    QVERIFY(QDir::setCurrent(work));

    // Puts the earlier set back before each run, since the previous one may have replaced it. The
    // old folder must go first because copyFolder won't overwrite. A delay of -1 lets the child
    // run to its end.
    auto runChild = [&](int killAfterMs) {
        QDir(backup).removeRecursively();
        copyFolder(root + "/earlier-set", backup);
        return fixture::runChild({"--backup"}, killAfterMs);
    };
    // The unkilled run gives both the length over which the kills are spread and, through `later`,
    // the contents of a complete new set.
    const fixture::ChildRun full = runChild(-1);
    QCOMPARE(full.exitCode, 0);
    const backupset::Examined later = backupset::examine(backup);
    QVERIFY(later.faults.isEmpty());
    QCOMPARE(later.date, laterDate);

    int earlierSeen = 0;
    int laterSeen = 0;
    for (int round = 0;
         round < rounds || ((earlierSeen == 0 || laterSeen == 0) && round < 4 * rounds); ++round) {
        const int delay = killMoment(round, full.msAfterReady);
        const fixture::ChildRun run = runChild(delay);
        const QString at = QStringLiteral("round %1, killed after %2 ms").arg(round).arg(delay);
        QVERIFY2(run.started, qPrintable(at));
        // The next start carries out a set cut short after its record, and
        // says so; what was cut short before it clears away, and says nothing.
        const bool recorded = QFileInfo::exists(backup + "/" + backupset::pendingName);
        // The record was looked for before this call, because finish acts on it and the folder
        // would no longer show how the kill left it.
        const unfinishedwork::Outcome outcome = unfinishedwork::finish(work);
        QCOMPARE(outcome.restore.result, restoring::Outcome::Result::None);
        QCOMPARE(outcome.backup, recorded ? unfinishedwork::Outcome::Backup::Finished
                                          : unfinishedwork::Outcome::Backup::None);
        const backupset::Examined set = backupset::examine(backup);
        QVERIFY2(set.faults.isEmpty(), qPrintable(at + ": " + set.faults.join("\n")));
        // Date and hashes must agree with the same set: a new manifest over old catalogues, or the
        // reverse, matches neither.
        const bool isEarlier = set.date == earlierDate && contents(set) == contents(earlier);
        const bool isLater = set.date == laterDate && contents(set) == contents(later);
        QVERIFY2(isEarlier || isLater, qPrintable(at + ": a set of mixed files"));
        QCOMPARE(QDir(backup).entryList(QDir::Files, QDir::Name),
                 isEarlier
                     ? (QStringList{"data.edb", "program", "slys.edb", "wdsj.edb", manifestName})
                     : (QStringList{"data.edb", "program", "wdsj.edb", manifestName}));
        // The listing above leaves hidden files out, so leftovers whose names start with a dot
        // need a check of their own.
        QCOMPARE(hiddenFilesIn(backup), QStringList());
        (isEarlier ? earlierSeen : laterSeen)++;
    }
    qInfo("backup took %d ms; after the kills: %d earlier sets, %d later ones", full.msAfterReady,
          earlierSeen, laterSeen);
    // Without kills on both sides of the switch from old to new, the checks in the loop would have
    // shown little.
    QVERIFY(earlierSeen > 0 && laterSeen > 0);
}

void TestBackupCrash::killedRestoreIsFinishedOrUndoneAtStart()
{
    const QString root = QDir::currentPath();
    const QString work = root + "/work";
    const QString backup = work + "/" + backupFolder;
    // The set has slys, which the working folder lacks; extra is not in the set.
    QVERIFY(makeCatalogues("in-set", {"data", "wdsj", "slys"}, "备份"));
    QVERIFY(backupset::write(root + "/in-set", root + "/set", root + "/program", earlierDate).ok);
    QVERIFY(makeCatalogues("current", {"data", "wdsj", "extra"}, "现在"));
    const Files before = cataloguesIn(root + "/current");
    // The expected result: data, wdsj and slys with the bytes of the set, and extra as it was,
    // since a restore must not touch a catalogue the set lacks.
    Files restored = cataloguesIn(root + "/set");
    restored.insert("extra.edb", before.value("extra.edb"));
    QVERIFY(QDir().mkpath(work) && QDir::setCurrent(work));

    auto runChild = [&](int killAfterMs) {
        // Emptied, not removed: it is the children's working directory.
        QDir(backup).removeRecursively();
        QDir dir(work);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
        copyFolder(root + "/current", work);
        copyFolder(root + "/set", backup);
        return fixture::runChild({"--restore"}, killAfterMs);
    };
    const fixture::ChildRun full = runChild(-1);
    QCOMPARE(full.exitCode, 0);
    QCOMPARE(cataloguesIn(work), restored);

    // How each round ended: before the restore began, undone or finished at
    // the start after it, or finished before the kill.
    QMap<QString, int> seen;
    // The other two endings don't count here, as neither leaves recovery a begun restore to deal
    // with.
    const auto bothSeen = [&] {
        return seen.value("undone at start") > 0 && seen.value("finished at start") > 0;
    };
    for (int round = 0; round < rounds || (!bothSeen() && round < 4 * rounds); ++round) {
        const int delay = killMoment(round, full.msAfterReady);
        const fixture::ChildRun run = runChild(delay);
        const QString at = QStringLiteral("round %1, killed after %2 ms").arg(round).arg(delay);
        QVERIFY2(run.started, qPrintable(at));
        // Must be read before finish runs: it decides below which result and which message are
        // right.
        const bool begun = QFileInfo::exists(work + "/" + restoring::pendingName);

        // The next start.
        const unfinishedwork::Outcome outcome = unfinishedwork::finish(work);
        ui::Dialogs::clearShown();
        unfinishedwork::report(nullptr, work, outcome);
        const Files now = cataloguesIn(work);
        const bool isBefore = now == before;
        const bool isRestored = now == restored;
        QVERIFY2(isBefore || isRestored, qPrintable(at + ": mixed catalogues"));
        QCOMPARE(hiddenFilesIn(work), QStringList());
        // The set restored from has to stay usable, whichever way the restore ended.
        QVERIFY2(backupset::examine(backup).faults.isEmpty(), qPrintable(at));

        const QStringList safety = safetyFoldersIn(backup);
        if (isRestored) {
            // The files as they were are all in the safety folder.
            QCOMPARE(safety.size(), 1);
            QCOMPARE(cataloguesIn(backup + "/" + safety.first()), before);
        } else {
            // An undone restore, or one that never began, leaves no safety folder.
            QCOMPARE(safety, QStringList());
        }
        // The user is told what became of a restore that had begun.
        QStringList told;
        for (const ui::Dialogs::Shown& shown : ui::Dialogs::shown())
            told << shown.text;
        using Result = restoring::Outcome::Result;
        // No record fits both ends of the action, before it began and after it was complete.
        // Either way there is nothing to recover and nothing to tell.
        if (!begun) {
            QCOMPARE(outcome.restore.result, Result::None);
            QCOMPARE(told, QStringList());
        } else if (isRestored) {
            QCOMPARE(outcome.restore.result, Result::Restored);
            QCOMPARE(told, QStringList{"上次中断的数据恢复已经完成！"});
        } else {
            QCOMPARE(outcome.restore.result, Result::Undone);
            QCOMPARE(told, QStringList{"上次中断的数据恢复已经撤销，数据未作任何改动！"});
        }
        seen[!begun ? (isRestored ? "finished before the kill" : "not begun")
                    : (isRestored ? "finished at start" : "undone at start")]++;
    }
    qInfo("restore took %d ms; after the kills: %d not begun, %d undone at start, %d finished "
          "at start, %d finished before the kill",
          full.msAfterReady, seen.value("not begun"), seen.value("undone at start"),
          seen.value("finished at start"), seen.value("finished before the kill"));
    QVERIFY(bothSeen());
}

void TestBackupCrash::restoreStoppedAtEachStep()
{
    using Result = restoring::Outcome::Result;
    const QString root = QDir::currentPath();
    const QString work = root + "/work";
    const QString backup = work + "/" + backupFolder;
    const QString userData = root + "/user";
    // Small catalogues: the kills come at the steps themselves, not at moments.
    QVERIFY(makeCatalogues("in-set", {"data", "wdsj", "slys"}, "备份", 20));
    QVERIFY(backupset::write(root + "/in-set", root + "/set", root + "/program", earlierDate).ok);
    QVERIFY(makeCatalogues("current", {"data", "wdsj", "extra"}, "现在", 20));
    const Files before = cataloguesIn(root + "/current");
    Files restored = cataloguesIn(root + "/set");
    restored.insert("extra.edb", before.value("extra.edb"));
    QVERIFY(QDir().mkpath(work) && QDir::setCurrent(work));
    const auto reset = [&] {
        QDir(backup).removeRecursively();
        QDir dir(work);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            dir.remove(name);
        return copyFolder(root + "/current", work) && copyFolder(root + "/set", backup);
    };

    // How many file steps a whole restore takes.
    QVERIFY(reset());
    // Counted in this process, without kills; the count sets how many stops are tried below.
    int steps = 0;
    durable::setStepHook([&](durable::Step, const std::string&) {
        ++steps;
        return 0;
    });
    const restoring::Outcome whole =
        restoring::replaceCatalogues(work, backup, backupset::examine(backup).catalogues);
    // The hook must go: finish runs in this process too, and its file steps would keep raising
    // `steps`, the bound of the loop below.
    durable::setStepHook({});
    QCOMPARE(whole.result, Result::Restored);
    QCOMPARE(cataloguesIn(work), restored);

    QElapsedTimer timer;
    timer.start();
    QMap<Result, int> seen;
    // Both ends are included: with 12 steps there are 13 runs, from a kill before the first step
    // to a run that is not killed at all.
    for (int allowed = 0; allowed <= steps; ++allowed) {
        QVERIFY(reset());
        const fixture::ChildRun run =
            fixture::runChild({"--restore-stop", QString::number(allowed)}, -1);
        const QString at = QStringLiteral("stopped after step %1 of %2").arg(allowed).arg(steps);
        QVERIFY2(run.started && run.killed == (allowed < steps), qPrintable(at));

        // Every catalogue's name leads to a whole file, old or new.
        const Files now = cataloguesIn(work);
        QVERIFY2(now.contains("data.edb"), qPrintable(at));
        for (const QString name : {"data.edb", "wdsj.edb", "slys.edb", "extra.edb"}) {
            // Checked before any recovery. A name may be missing if the folder lacked it before,
            // as with slys; a missing one that was there compares as empty bytes with real ones
            // and fails.
            const bool whole = (!now.contains(name) && !before.contains(name)) ||
                               now.value(name) == before.value(name) ||
                               now.value(name) == restored.value(name);
            QVERIFY2(whole, qPrintable(at + ": " + name));
        }
        // The folder is the working folder whether named or started in.
        QCOMPARE(datafolder::choose(work, root, userData), work);
        QCOMPARE(datafolder::choose({}, work, userData), work);

        // A start killed before its box was closed, then the next start.
        const Result first = unfinishedwork::finish(work).restore.result;
        const unfinishedwork::Outcome outcome = unfinishedwork::finish(work);
        QCOMPARE(outcome.restore.result, first);
        ui::Dialogs::clearShown();
        unfinishedwork::report(nullptr, work, outcome);
        QStringList told;
        for (const ui::Dialogs::Shown& shown : ui::Dialogs::shown())
            told << shown.text;
        const Files after = cataloguesIn(work);
        QVERIFY2(after == before || after == restored, qPrintable(at + ": mixed catalogues"));
        QCOMPARE(hiddenFilesIn(work), QStringList());
        if (outcome.restore.result == Result::Restored) {
            QCOMPARE(after, restored);
            QCOMPARE(told, QStringList{"上次中断的数据恢复已经完成！"});
        } else if (outcome.restore.result == Result::Undone) {
            QCOMPARE(after, before);
            QCOMPARE(told, QStringList{"上次中断的数据恢复已经撤销，数据未作任何改动！"});
        } else {
            // Covers a kill before the restore was on record as well as the run that reached its
            // end, so `after` may be either state here.
            QCOMPARE(outcome.restore.result, Result::None);
            QCOMPARE(told, QStringList());
        }
        // Once told, never again.
        QCOMPARE(unfinishedwork::finish(work).restore.result, Result::None);
        seen[outcome.restore.result]++;
    }
    qInfo("%d steps, stopped after each in %lld ms: %d not begun, %d undone, %d finished", steps,
          timer.elapsed(), seen.value(Result::None), seen.value(Result::Undone),
          seen.value(Result::Restored));
    QVERIFY(seen.value(Result::Undone) > 0 && seen.value(Result::Restored) > 0);
}

// The child modes are handled before QApplication is made, so children run without one. The step
// count goes through atoi, which turns text that is no number into 0, a stop before the first
// step.
int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--backup") == 0)
        return runBackup();
    if (argc == 2 && std::strcmp(argv[1], "--restore") == 0)
        return runRestore();
    if (argc == 3 && std::strcmp(argv[1], "--restore-stop") == 0)
        return runRestoreStopped(std::atoi(argv[2]));
    QApplication app(argc, argv);
    TestBackupCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestBackupCrash.moc"
