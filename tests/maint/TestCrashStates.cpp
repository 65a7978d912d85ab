#include "BackupManifest.h"
#include "BackupSet.h"
#include "CatalogueRestore.h"
#include "DataFolder.h"
#include "Dialogs.h"
#include "DurableFiles.h"
#include "FileCheck.h"
#include "FolderLock.h"
#include "FolderStart.h"
#include "MainWindowHarness.h"
#include "MealPlan.h"
#include "ProgramState.h"
#include "StoreFixture.h"
#include "Text.h"
#include "ToolRun.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Every state a crash or a power cut can leave a write of ours in, rebuilt
// from the file steps the durable layer recorded, and the next start run on
// each. Until a file is flushed its data may be missing: a new file is then
// empty (its old content is nothing). Until its folder is flushed a rename,
// link, removal or new file or folder may be undone. SQLite's commits are
// trusted whole: a catalogue changed past the recorder is taken as changed at
// once, on disk.

namespace {

const QString backupFolder = QString::fromUtf8(backupset::folderName);
const QString restoreRecord = QString::fromUtf8(restoring::pendingName);
const QString finishedNotice = QStringLiteral("上次中断的数据恢复已经完成！");
const QString undoneNotice = QStringLiteral("上次中断的数据恢复已经撤销，数据未作任何改动！");
const QString backupFinishedNotice = QStringLiteral("上次中断的数据备份已经完成！");

// A folder's entries by path relative to the root: a file's inode, or a folder.
constexpr int folderEntry = -1;
using Names = QMap<QString, int>;

struct Inode
{
    QByteArray data;
    QByteArray durable; // what a power cut leaves of it
    ino_t real = 0;
};

// The files after one step: as the program sees them, and as they are sure
// to be on disk.
struct Point
{
    Names current;
    Names durable;
    QVector<Inode> inodes;
    // Names changed together (both of a rename or a link) come back together.
    QMap<QString, int> groups;
    QString after; // the step
};

// One crash state: the names it has and what each file holds.
struct State
{
    Names names;
    QMap<int, QByteArray> contents;
};

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct OnDisk
{
    bool isFolder = false;
    ino_t inode = 0;
};

QMap<QString, OnDisk> scan(const QString& root)
{
    QMap<QString, OnDisk> found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir dir(root);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status;
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            continue;
        found.insert(dir.relativeFilePath(path), {S_ISDIR(status.st_mode), status.st_ino});
    }
    return found;
}

// Follows the durable layer's steps in the folder `root` and keeps the state
// after each. Changes it was not told of are found in the folder itself.
class StepModel final : public durable::Recorder
{
public:
    explicit StepModel(const QString& root) : m_root(QDir(root).canonicalPath())
    {
        const QMap<QString, OnDisk> found = scan(m_root);
        QMap<ino_t, int> byReal;
        for (auto it = found.begin(); it != found.end(); ++it) {
            if (it->isFolder) {
                m_current.insert(it.key(), folderEntry);
            } else if (byReal.contains(it->inode)) {
                m_current.insert(it.key(), byReal.value(it->inode));
            } else {
                const QByteArray data = readAll(m_root + "/" + it.key());
                byReal.insert(it->inode, int(m_inodes.size()));
                m_current.insert(it.key(), int(m_inodes.size()));
                m_inodes.append({data, data, it->inode});
            }
        }
        m_durable = m_current;
        keep(QStringLiteral("start"));
        durable::setRecorder(this);
    }
    ~StepModel() override { durable::setRecorder(nullptr); }

    void done(durable::Step step, const std::string& path, const std::string& from) override
    {
        const QString to = relative(path);
        const QString source = from.empty() ? QString() : relative(from);
        if (to.isNull())
            return;
        using durable::Step;
        // A file made past the layer (SQLite's) and renamed or linked by it:
        // its data is at the new name by now.
        const bool moves = step == Step::Rename || step == Step::Link;
        if (moves && !m_current.contains(source)) {
            struct stat status;
            ::lstat(path.c_str(), &status);
            m_current.insert(source, int(m_inodes.size()));
            const QByteArray data = readAll(m_root + "/" + to);
            m_inodes.append({data, data, status.st_ino});
            unrecordedName(QStringLiteral("made"), source);
        }
        const bool onlyFlushes = step == Step::SyncFile || step == Step::SyncFolder;
        notice(onlyFlushes ? QSet<QString>{} : QSet<QString>{to, source});
        // A commit of SQLite's into the file before it was renamed or linked.
        if (moves) {
            Inode& moved = m_inodes[m_current.value(source)];
            const QByteArray data = readAll(m_root + "/" + to);
            if (moved.data != data) {
                moved.data = data;
                moved.durable = data;
                keep(QStringLiteral("committed ") + source);
            }
        }
        switch (step) {
        case Step::Copy:
        case Step::Write: {
            struct stat status;
            ::lstat(path.c_str(), &status);
            m_current.insert(to, int(m_inodes.size()));
            m_inodes.append({readAll(m_root + "/" + to), {}, status.st_ino});
            break;
        }
        case Step::Rename:
            m_current.insert(to, m_current.take(source));
            together(to, source);
            break;
        case Step::Link:
            m_current.insert(to, m_current.value(source));
            together(to, source);
            break;
        case Step::Remove:
            m_current.remove(to);
            break;
        case Step::MakeFolder:
            m_current.insert(to, folderEntry);
            break;
        case Step::SyncFile:
            if (m_current.value(to, folderEntry) != folderEntry)
                m_inodes[m_current.value(to)].durable = m_inodes[m_current.value(to)].data;
            break;
        case Step::SyncFolder:
            for (const QString& name : m_current.keys() + m_durable.keys()) {
                if (parentOf(name) != to)
                    continue;
                if (m_current.contains(name))
                    m_durable.insert(name, m_current.value(name));
                else
                    m_durable.remove(name);
            }
            break;
        }
        static const char* const names[] = {"copy",   "write",       "rename",     "link",
                                            "remove", "make folder", "flush file", "flush folder"};
        keep(QStringLiteral("%1 %2").arg(QLatin1String(names[int(step)]), to));
    }

    // Takes in what changed after the last step.
    void finish() { notice({}); }

    const QList<Point>& points() const { return m_points; }
    // Names made or removed past the durable layer (SQLite's journals apart).
    const QStringList& unrecorded() const { return m_unrecorded; }
    // The steps taken, without the states: two runs that took the same ones
    // leave the same states.
    QString steps() const
    {
        QStringList all;
        for (const Point& point : m_points)
            all << point.after;
        return all.join(QLatin1Char('\n'));
    }

private:
    // A path inside the root, relative to it ("" for the root); null outside.
    QString relative(const std::string& path) const
    {
        const QString absolute =
            QDir::cleanPath(QDir::current().absoluteFilePath(QFile::decodeName(path.c_str())));
        if (absolute == m_root)
            return QStringLiteral("");
        if (!absolute.startsWith(m_root + "/"))
            return {};
        return absolute.mid(m_root.size() + 1);
    }

    void keep(const QString& after)
    {
        m_points.append({m_current, m_durable, m_inodes, m_groups, after});
    }

    // Whatever was changed together with either name now goes with both.
    void together(const QString& one, const QString& other)
    {
        const int group = ++m_lastGroup;
        const int merged[] = {m_groups.value(one, -1), m_groups.value(other, -1)};
        for (auto it = m_groups.begin(); it != m_groups.end(); ++it) {
            if (it.value() == merged[0] || it.value() == merged[1])
                it.value() = group;
        }
        m_groups.insert(one, group);
        m_groups.insert(other, group);
    }

    void unrecordedName(const QString& what, const QString& name)
    {
        if (!name.endsWith(QLatin1String("-journal")))
            m_unrecorded << what + " " + name;
        keep(QStringLiteral("unrecorded: %1 %2").arg(what, name));
    }

    // What the folder shows that the model lacks, apart from `excluded`
    // (which the step being recorded has changed already).
    void notice(const QSet<QString>& excluded)
    {
        const QMap<QString, OnDisk> found = scan(m_root);
        for (auto it = found.begin(); it != found.end(); ++it) {
            const QString& name = it.key();
            if (excluded.contains(name))
                continue;
            const int known = m_current.value(name, -2);
            if (it->isFolder) {
                if (known != folderEntry) {
                    m_current.insert(name, folderEntry);
                    unrecordedName(QStringLiteral("made folder"), name);
                }
                continue;
            }
            const QByteArray data = readAll(m_root + "/" + name);
            if (known >= 0 && m_inodes[known].real == it->inode) {
                // SQLite's commit: whole and flushed.
                if (m_inodes[known].data != data) {
                    m_inodes[known].data = data;
                    m_inodes[known].durable = data;
                    keep(QStringLiteral("committed ") + name);
                }
                continue;
            }
            int inode = -1;
            for (const int other : m_current) {
                if (other >= 0 && m_inodes[other].real == it->inode)
                    inode = other;
            }
            if (inode < 0) {
                inode = int(m_inodes.size());
                m_inodes.append({data, data, it->inode});
            }
            m_current.insert(name, inode);
            unrecordedName(known == -2 ? QStringLiteral("made") : QStringLiteral("replaced"), name);
        }
        for (const QString& name : m_current.keys()) {
            if (!found.contains(name) && !excluded.contains(name)) {
                m_current.remove(name);
                unrecordedName(QStringLiteral("removed"), name);
            }
        }
    }

    QString m_root;
    Names m_current;
    Names m_durable;
    QVector<Inode> m_inodes;
    QList<Point> m_points;
    QStringList m_unrecorded;
    QMap<QString, int> m_groups;
    int m_lastGroup = 0;
};

// Every crash state after a point: each name not yet flushed with its folder
// there or not, each file not yet flushed whole or empty. Up to five such
// uncertainties every mix of them; beyond, each one alone, all of them, none.
QList<State> crashStates(const Point& point)
{
    // Each group of names not yet flushed: a name changed by itself is a
    // group of its own.
    QList<QStringList> names;
    QMap<int, qsizetype> groupAt;
    for (const QString& name : point.current.keys() + point.durable.keys()) {
        if (point.current.value(name, -2) == point.durable.value(name, -2))
            continue;
        const int group = point.groups.value(name, -1);
        if (group >= 0 && groupAt.contains(group)) {
            QStringList& members = names[groupAt.value(group)];
            if (!members.contains(name))
                members << name;
            continue;
        }
        bool listed = false;
        for (const QStringList& members : names)
            listed = listed || members.contains(name);
        if (listed)
            continue;
        if (group >= 0)
            groupAt.insert(group, names.size());
        names << QStringList{name};
    }
    QList<int> inodes;
    for (const int inode : point.current.values() + point.durable.values()) {
        if (inode >= 0 && !inodes.contains(inode) &&
            point.inodes[inode].data != point.inodes[inode].durable)
            inodes << inode;
    }
    const int count = int(names.size() + inodes.size());
    QList<QVector<bool>> choices; // true: as the program sees it
    if (count <= 5) {
        for (int mask = 0; mask < (1 << count); ++mask) {
            QVector<bool> choice(count);
            for (int i = 0; i < count; ++i)
                choice[i] = mask & (1 << i);
            choices << choice;
        }
    } else {
        choices << QVector<bool>(count, true) << QVector<bool>(count, false);
        for (int i = 0; i < count; ++i) {
            QVector<bool> one(count, true);
            one[i] = false;
            QVector<bool> other(count, false);
            other[i] = true;
            choices << one << other;
        }
    }
    QList<State> states;
    for (const QVector<bool>& choice : choices) {
        State state;
        state.names = point.current;
        for (int i = 0; i < names.size(); ++i) {
            const Names& from = choice[i] ? point.current : point.durable;
            for (const QString& name : names[i]) {
                if (from.contains(name))
                    state.names.insert(name, from.value(name));
                else
                    state.names.remove(name);
            }
        }
        for (const int inode : state.names)
            if (inode >= 0)
                state.contents.insert(inode, point.inodes[inode].data);
        for (int i = 0; i < inodes.size(); ++i) {
            if (!choice[names.size() + i] && state.contents.contains(inodes[i]))
                state.contents.insert(inodes[i], point.inodes[inodes[i]].durable);
        }
        states << state;
    }
    return states;
}

QByteArray signature(const State& state)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (auto it = state.names.begin(); it != state.names.end(); ++it) {
        hash.addData(it.key().toUtf8() + '\0' + QByteArray::number(it.value()) + '\0');
        if (it.value() >= 0)
            hash.addData(QCryptographicHash::hash(state.contents.value(it.value()),
                                                  QCryptographicHash::Sha1));
    }
    return hash.result();
}

// A process number that no program has now.
qint64 deadProcess()
{
    static const qint64 pid = [] {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        return qint64(child);
    }();
    return pid;
}

// The runs in this process take the folder lock under its number: in a crash
// state the program that held it is gone. The lock is written under a
// temporary name first, so it is known by its content, not its name.
QByteArray afterTheCrash(const QByteArray& data)
{
    QByteArray lock = data;
    const QByteArray ours = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (lock.startsWith(ours))
        lock.replace(0, ours.size(), QByteArray::number(deadProcess()) + '\n');
    return lock;
}

// Writes the state into the empty folder `root`: a name whose folder is not
// there is lost with it, and names of one inode are links of one file.
bool materialize(const State& state, const QString& root)
{
    QMap<int, QString> written;
    for (auto it = state.names.begin(); it != state.names.end(); ++it) {
        const QString parent = parentOf(it.key());
        if (!parent.isEmpty() && state.names.value(parent, -2) != folderEntry)
            continue;
        const QString path = root + "/" + it.key();
        if (it.value() == folderEntry) {
            if (!QDir().mkdir(path))
                return false;
        } else if (written.contains(it.value())) {
            if (::link(QFile::encodeName(written.value(it.value())).constData(),
                       QFile::encodeName(path).constData()) != 0)
                return false;
        } else {
            const QByteArray data = afterTheCrash(state.contents.value(it.value()));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
                return false;
            written.insert(it.value(), path);
        }
    }
    return true;
}

using Files = QMap<QString, QByteArray>;

Files filesIn(const QString& folder, const QStringList& patterns)
{
    Files files;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files))
        files.insert(name, readAll(dir.filePath(name)));
    return files;
}

Files cataloguesIn(const QString& folder)
{
    return filesIn(folder, {QStringLiteral("*.edb")});
}

// The files beside the catalogues that the program writes: the meal plan.
Files planIn(const QString& folder)
{
    return filesIn(folder, {QString::fromUtf8(mealplan::fileName)});
}

// The backup set: the files of the backup folder, hidden ones apart.
Files backupIn(const QString& folder)
{
    return filesIn(folder + "/" + backupFolder, {});
}

QSet<QString> fileNamesIn(const QString& root)
{
    QSet<QString> names;
    const QMap<QString, OnDisk> found = scan(root);
    for (auto it = found.begin(); it != found.end(); ++it)
        if (!it->isFolder)
            names.insert(it.key());
    return names;
}

// The files that are neither as in `one` nor as in `other`.
QString differing(const Files& files, const Files& one, const Files& other)
{
    QStringList names;
    for (const QString& name : files.keys() + one.keys() + other.keys()) {
        const bool asOne = files.contains(name) == one.contains(name) &&
                           files.value(name) == one.value(name);
        const bool asOther = files.contains(name) == other.contains(name) &&
                             files.value(name) == other.value(name);
        if (!names.contains(name) && !asOne && !asOther)
            names << name + (files.contains(name) ? "" : " (missing)");
    }
    return names.isEmpty() ? QStringLiteral("a mix of both") : names.join(QLatin1Char(','));
}

// What the user had before the action and has after it.
struct Expected
{
    Files catalogues[2];
    Files backup[2];
    Files plan[2];
    QSet<QString> names; // every file either side had
    bool keepsSafetyCopy = false;
};

Expected expect(const QString& before, const QString& after, bool keepsSafetyCopy)
{
    Expected expected;
    expected.catalogues[0] = cataloguesIn(before);
    expected.catalogues[1] = cataloguesIn(after);
    expected.backup[0] = backupIn(before);
    expected.backup[1] = backupIn(after);
    expected.plan[0] = planIn(before);
    expected.plan[1] = planIn(after);
    expected.names = fileNamesIn(before) + fileNamesIn(after);
    expected.keepsSafetyCopy = keepsSafetyCopy;
    return expected;
}

struct Started
{
    QStringList told;
    QStringList problems;
};

// The next start of the program in `folder`, as its entry runs it, and what
// it leaves.
Started startIn(const QString& folder, const Expected& expected)
{
    Started started;
    QStringList& problems = started.problems;
    const bool hadRecord = QFileInfo::exists(folder + "/" + restoreRecord);
    const bool hadBackupRecord = QFileInfo::exists(folder + "/" + backupFolder + "/" +
                                                   QString::fromUtf8(backupset::pendingName));
    const QString userData = QStringLiteral("/nonexistent/user-data");
    // Named on the command line, or started from inside it.
    if (datafolder::choose(folder, QStringLiteral("/"), userData) != folder ||
        datafolder::choose({}, folder, userData) != folder)
        problems << QStringLiteral("the start does not choose the folder");
    // The main catalogue is read before the start when the folder is settled:
    // the start must then leave it and its journal as they were.
    const bool readEarly =
        !datafolder::settledFolder({folder}, QStringLiteral("/"), userData).isEmpty();
    if (readEarly != !datafolder::settledFolder({}, folder, userData).isEmpty())
        problems << QStringLiteral("settled when named but not from inside, or the reverse");
    const auto mainFiles = [&folder] {
        return filesIn(folder, {QStringLiteral("data.edb"), QStringLiteral("data.edb-journal")});
    };
    const Files mainBefore = mainFiles();
    const QString here = QDir::currentPath();
    QDir::setCurrent(folder);
    ui::Dialogs::clearShown();
    bool finishedWork = false;
    {
        ProgramState state;
        FolderLock lock(QDir::currentPath());
        if (!startInFolder(lock, state, &finishedWork) || state.readOnly)
            problems << QStringLiteral("the start did not take the folder");
    }
    if (mainFiles() != mainBefore) {
        if (readEarly)
            problems << QStringLiteral("the start changed a main catalogue it had let be read");
        if (!finishedWork)
            problems << QStringLiteral(
                "the start changed the main catalogue and said it finished nothing");
    }
    QDir::setCurrent(here);
    for (const ui::Dialogs::Shown& shown : ui::Dialogs::shown())
        started.told << shown.text;

    const Files catalogues = cataloguesIn(folder);
    const int which = catalogues == expected.catalogues[0]   ? 0
                      : catalogues == expected.catalogues[1] ? 1
                                                             : -1;
    if (which < 0)
        problems << QStringLiteral("catalogues neither as before nor as after: ") +
                        differing(catalogues, expected.catalogues[0], expected.catalogues[1]);
    for (auto it = catalogues.begin(); it != catalogues.end(); ++it) {
        const store::CheckResult checked = store::checkCatalogueFile(
            QFile::encodeName(folder + "/" + it.key()).toStdString(),
            QFile::encodeName(it.key().chopped(4)).toStdString());
        if (!checked.faults.empty())
            problems << it.key() + QStringLiteral(" fails the check: ") +
                            QString::fromStdString(store::describe(checked.faults.front()));
    }
    const Files backup = backupIn(folder);
    if (backup != expected.backup[0] && backup != expected.backup[1])
        problems << QStringLiteral("backup set neither the old nor the new: ") +
                        differing(backup, expected.backup[0], expected.backup[1]);
    const Files plan = planIn(folder);
    if (plan != expected.plan[0] && plan != expected.plan[1])
        problems << QStringLiteral("meal plan neither the old nor the new: ") +
                        differing(plan, expected.plan[0], expected.plan[1]);
    if (QFileInfo::exists(folder + "/" + backupFolder + "/" + QString::fromUtf8(backupManifestName))) {
        const backupset::Examined set = backupset::examine(folder + "/" + backupFolder);
        if (!set.faults.isEmpty())
            problems << QStringLiteral("backup set refused: ") + set.faults.join(QLatin1Char(';'));
    }
    if (expected.keepsSafetyCopy && which == 1 &&
        expected.catalogues[0] != expected.catalogues[1]) {
        const QStringList safety = QDir(folder + "/" + backupFolder)
                                       .entryList({QStringLiteral("恢复前的数据-*")}, QDir::Dirs);
        if (safety.size() != 1 ||
            cataloguesIn(folder + "/" + backupFolder + "/" + safety.value(0)) !=
                expected.catalogues[0])
            problems << QStringLiteral("the catalogues as they were are not kept");
    }
    QStringList told = started.told;
    // A backup set finished at the start: the new one is in place, and said so.
    const bool toldOfBackup = told.removeAll(backupFinishedNotice) > 0;
    if (toldOfBackup && (!hadBackupRecord || backup != expected.backup[1]))
        problems << QStringLiteral("told the backup was finished");
    if (hadBackupRecord && !toldOfBackup)
        problems << QStringLiteral("a backup was finished at the start, and nobody was told");
    if (told == QStringList{finishedNotice} ? which != 1
        : told == QStringList{undoneNotice} ? which != 0
                                            : !told.isEmpty())
        problems << QStringLiteral("told: ") + told.join(QLatin1Char(';'));
    if (hadRecord && told.isEmpty())
        problems << QStringLiteral("a restore was cut short, and nobody was told");
    for (const QString& name : fileNamesIn(folder)) {
        if (!expected.names.contains(name))
            problems << QStringLiteral("left behind: ") + name;
    }
    return started;
}

struct Tally
{
    int checked = 0;
    QStringList bad;
};

// Every crash state of the points, each started in a fresh folder. With
// `starts`, the states from which the start had file steps to take, one of
// each kind of recovery.
void checkAll(const QList<Point>& points, const Expected& expected, Tally& tally,
              QList<State>* starts = nullptr)
{
    QSet<QByteArray> seen;
    for (const Point& point : points) {
        for (const State& state : crashStates(point)) {
            if (seen.contains(signature(state)))
                continue;
            seen.insert(signature(state));
            QTemporaryDir dir;
            const QString root = QDir(dir.path()).canonicalPath();
            if (!materialize(state, root)) {
                tally.bad << QStringLiteral("after %1: can't be rebuilt").arg(point.after);
                continue;
            }
            const Started started = startIn(root, expected);
            ++tally.checked;
            if (!started.problems.isEmpty())
                tally.bad << QStringLiteral("after %1: %2")
                                 .arg(point.after, started.problems.join(QStringLiteral("; ")));
            if (starts && !started.told.isEmpty())
                starts->append(state);
        }
    }
}

void report(const QString& path, const Tally& tally)
{
    qInfo("crash states: %s %d checked, %d bad", qPrintable(path), tally.checked,
          int(tally.bad.size()));
    for (const QString& bad : tally.bad.mid(0, 5))
        qWarning("  %s", qPrintable(bad));
}

bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + "/" + QDir(from).relativeFilePath(path);
        ok = ok && (it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target));
    }
    return ok;
}

// Catalogues of a few entries each in `folder`, marked `mark`.
bool makeCatalogues(const QString& folder, const QStringList& aliases, const char* mark)
{
    const QString here = QDir::currentPath();
    bool ok = QDir().mkpath(folder) && QDir::setCurrent(folder);
    for (int i = 0; ok && i < aliases.size(); ++i)
        ok = fixture::makeCatalogue(aliases[i].toStdString(),
                                    fixture::markedEntries(i * 12 + 1, (i + 1) * 12, mark));
    return QDir::setCurrent(here) && ok;
}

const QDateTime earlierDate(QDate(2024, 5, 1), QTime(9, 30));
const QDateTime laterDate(QDate(2024, 6, 1), QTime(18, 0));

} // namespace

class TestCrashStates final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCrashState_data();
    void everyCrashState();

private:
    QTemporaryDir m_dir;
    QString m_program;
};

void TestCrashStates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ui::Dialogs::setTestMode(true);
    // The program copy a backup takes: small, executable.
    m_program = m_dir.filePath("program");
    QFile program(m_program);
    QVERIFY(program.open(QIODevice::WriteOnly) && program.write(QByteArray(4096, 'p')) > 0);
    program.close();
    QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    const QString csv = m_dir.filePath("entries.csv");
    QFile file(csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("分类,名称,原料,做法,用法,功效\n");
    for (int i = 1; i <= 6; ++i)
        file.write(QStringLiteral("导入,条目%1,米,煮,温服,养胃\n").arg(i).toUtf8());
}

void TestCrashStates::everyCrashState_data()
{
    QTest::addColumn<QString>("path");
    for (const char* path : {"backup", "restore", "clearing", "personal catalogue creation",
                             "lock", "import", "import of a new catalogue", "meal plan"})
        QTest::newRow(path) << QString::fromUtf8(path);
}

void TestCrashStates::everyCrashState()
{
    QFETCH(QString, path);
    const QString base = m_dir.filePath(path);
    const QString before = base + "/before";
    const QString work = base + "/work";
    const QString backup = work + "/" + backupFolder;
    const QString csv = m_dir.filePath("entries.csv");

    // The folder before the action: catalogues of the user's, and for a
    // backup or restore an earlier set with a catalogue the folder lacks.
    QStringList aliases{"data", "wdsj"};
    if (path == "restore")
        aliases << "extra";
    if (path == "personal catalogue creation")
        aliases = {"data"};
    QVERIFY(makeCatalogues(before, aliases, "现在"));
    if (path == "meal plan") {
        QFile plan(before + "/" + QString::fromUtf8(mealplan::fileName));
        const std::string text = mealplan::toText({{"wdsj", "a", "b"}});
        QVERIFY(plan.open(QIODevice::WriteOnly) &&
                plan.write(text.data(), qint64(text.size())) == qint64(text.size()));
    }
    if (path == "backup" || path == "restore") {
        QVERIFY(makeCatalogues(base + "/earlier", {"data", "wdsj", "slys"}, "备份"));
        QVERIFY(backupset::write(base + "/earlier", before + "/" + backupFolder, m_program,
                                 earlierDate)
                    .ok);
    }
    QVERIFY(copyTree(before, work));

    // The action, recorded.
    std::unique_ptr<StepModel> model = std::make_unique<StepModel>(work);
    bool keepsSafetyCopy = false;
    if (path == "backup") {
        QVERIFY(backupset::write(work, backup, m_program, laterDate).ok);
    } else if (path == "restore") {
        const backupset::Examined set = backupset::examine(backup);
        QVERIFY(set.faults.isEmpty());
        QCOMPARE(restoring::replaceCatalogues(work, backup, set.catalogues).result,
                 restoring::Outcome::Result::Restored);
        keepsSafetyCopy = true;
    } else if (path == "clearing") {
        harness::MainWindowHarness h(work);
        QVERIFY(h.start());
        ui::Dialogs::setNextAnswer(ui::Dialogs::Yes);
        h.chooseMenuItem(QStringLiteral("数据清空"));
        QVERIFY(harness::MainWindowHarness::storedEntries("wdsj").isEmpty());
    } else if (path == "meal plan") {
        harness::MainWindowHarness h(work);
        QVERIFY(h.start());
        QVERIFY(h.clickItem(1));
        h.chooseMenuItem(QStringLiteral("加入今日菜单"));
        QCOMPARE(fixture::fileBytes(work + "/" + QString::fromUtf8(mealplan::fileName)).count('\n'),
                 3);
    } else if (path == "personal catalogue creation") {
        harness::MainWindowHarness h(work);
        QVERIFY(h.start());
        QVERIFY(QFileInfo::exists(work + "/wdsj.edb"));
    } else if (path == "lock") {
        const QString here = QDir::currentPath();
        QDir::setCurrent(work);
        ProgramState state;
        FolderLock lock(work);
        QVERIFY(startInFolder(lock, state));
        model->finish();
        // What a crash leaves: the lock of a program that is gone.
        QVERIFY(copyTree(work, base + "/after"));
        QDir::setCurrent(here);
    } else {
        const QString here = QDir::currentPath();
        QDir::setCurrent(work);
        std::vector<std::string> args{"import", path == "import" ? "wdsj" : "slys",
                                      QFile::encodeName(csv).toStdString()};
        if (path == "import")
            args.push_back("--replace");
        const fixture::ToolOutcome outcome = fixture::runTool(args);
        QDir::setCurrent(here);
        QVERIFY2(outcome.exitCode == 0, outcome.err.constData());
    }
    model->finish();
    QStringList unrecorded = model->unrecorded();
    const QList<Point> points = model->points();
    model.reset();
    const QString after = path == "lock" ? base + "/after" : work;
    const Expected expected = expect(before, after, keepsSafetyCopy);

    Tally tally;
    QList<State> starts;
    checkAll(points, expected, tally, &starts);
    report(path, tally);

    // The start's own steps, cut short in their turn: one run of each kind.
    Tally recovery;
    QSet<QString> kinds;
    for (const State& state : starts) {
        QTemporaryDir dir;
        const QString root = QDir(dir.path()).canonicalPath();
        QVERIFY(materialize(state, root));
        StepModel startModel(root);
        startIn(root, expected);
        startModel.finish();
        unrecorded << startModel.unrecorded();
        if (kinds.contains(startModel.steps()))
            continue;
        kinds.insert(startModel.steps());
        checkAll(startModel.points(), expected, recovery);
    }
    if (!starts.isEmpty())
        report(path + " recovery", recovery);

    QVERIFY2(tally.bad.isEmpty() && recovery.bad.isEmpty(),
             qPrintable((tally.bad + recovery.bad).join(QLatin1Char('\n'))));
    unrecorded.removeDuplicates();
    QVERIFY2(unrecorded.isEmpty(),
             qPrintable(QStringLiteral("steps past the durable layer: ") + unrecorded.join("; ")));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestCrashStates test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestCrashStates.moc"
