#include "CatalogueRestore.h"

#include "DurableFiles.h"
#include "FileNames.h"
#include "RecordText.h"
#include "TemporaryNames.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace restoring {

namespace {

using Result = Outcome::Result;
using filenames::cause;
using filenames::isPlainName;
using filenames::native;

const QString firstLine = QStringLiteral("Vandrel restore pending 1");
const QLatin1Char tab('\t');

QString journalOf(const QString& path)
{
    return path + QStringLiteral("-journal");
}

// There, even as a link that leads nowhere.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// What the record says: how far the restore got and which files it moves.
struct Plan
{
    enum class State
    {
        Preparing, // copies being made; no catalogue touched yet
        Replacing, // every copy made and flushed: go on to the end
        Undoing,   // putting every catalogue back
        // Ended either way; kept until the user has been told.
        Restored,
        Undone,
    };
    struct Item
    {
        QString name;      // the catalogue
        QString temporary; // the backup's copy on its way in
        QString old;       // the current file (and its journal) put aside
    };
    State state = State::Preparing;
    QString safety; // relative to the working folder
    QList<Item> items;

    bool hasEnded() const { return state == State::Restored || state == State::Undone; }

    QByteArray toText() const
    {
        static const char* const states[] = {"preparing", "replacing", "undoing", "restored",
                                             "undone"};
        QString text = firstLine + QLatin1Char('\n') + QStringLiteral("state") + tab +
                       QLatin1String(states[static_cast<int>(state)]) + QLatin1Char('\n') +
                       QStringLiteral("safety") + tab + safety + QLatin1Char('\n');
        for (const Item& item : items)
            text += QStringLiteral("catalogue") + tab + item.temporary + tab + item.old + tab +
                    item.name + QLatin1Char('\n');
        return text.toUtf8();
    }

    static std::optional<Plan> fromText(const QByteArray& text)
    {
        const std::optional<RecordText> record = RecordText::read(text);
        if (!record || record->firstLine != firstLine || record->rows.size() < 2)
            return std::nullopt;
        Plan plan;
        const QStringList& state = record->rows[0];
        const QStringList& safety = record->rows[1];
        if (state.size() != 2 || state[0] != QLatin1String("state") || safety.size() != 2 ||
            safety[0] != QLatin1String("safety") || safety[1].isEmpty())
            return std::nullopt;
        if (state[1] == QLatin1String("replacing"))
            plan.state = State::Replacing;
        else if (state[1] == QLatin1String("undoing"))
            plan.state = State::Undoing;
        else if (state[1] == QLatin1String("restored"))
            plan.state = State::Restored;
        else if (state[1] == QLatin1String("undone"))
            plan.state = State::Undone;
        else if (state[1] != QLatin1String("preparing"))
            return std::nullopt;
        plan.safety = safety[1];
        for (const QStringList& fields : record->rows.mid(2)) {
            if (fields.size() != 4 || fields[0] != QLatin1String("catalogue"))
                return std::nullopt;
            for (const QString& name : fields.mid(1)) {
                if (!isPlainName(name))
                    return std::nullopt;
            }
            plan.items.append({fields[3], fields[1], fields[2]});
        }
        return plan;
    }
};

// The moves of one catalogue, in the working folder. Which of them are done
// shows in the files themselves, so both directions can be run again after
// a kill and go on from where they were.
class Moves final
{
public:
    Moves(const QDir& work, const Plan::Item& item)
        : m_name(item.name), m_target(work.filePath(item.name)),
          m_temporary(work.filePath(item.temporary)), m_old(work.filePath(item.old))
    {
    }

    // The journal goes aside first and comes back last, so the restored file
    // never stands beside it: it would be played into the wrong file. The
    // file keeps its name while it gets the one aside (a link), and the copy
    // is renamed over it: the name leads to a whole file, old or new, at
    // every moment, and a start in between finds the catalogue there.
    bool replace(QStringList& causes) const
    {
        if (!present(m_temporary))
            return true;
        return (!present(journalOf(m_target)) ||
                move(journalOf(m_target), journalOf(m_old), causes)) &&
               (!present(m_target) || present(m_old) || link(m_target, m_old, causes)) &&
               putInPlace(m_temporary, causes);
    }

    // The same steps the other way: the copy is given its name aside again,
    // and the file put aside is renamed back over it. A catalogue that had no
    // file before ends with none.
    bool undo(QStringList& causes) const
    {
        if (!present(m_temporary) && present(m_target) && !link(m_target, m_temporary, causes))
            return false;
        if (present(m_old)) {
            if (!putInPlace(m_old, causes))
                return false;
        } else if (sameFile(m_target, m_temporary) && !remove(m_target, causes)) {
            return false;
        }
        return !present(journalOf(m_old)) || move(journalOf(m_old), journalOf(m_target), causes);
    }

    void removeTemporary() const { removeQuietly(m_temporary); }
    void removeOld() const
    {
        removeQuietly(m_old);
        removeQuietly(journalOf(m_old));
    }

private:
    bool move(const QString& from, const QString& to, QStringList& causes) const
    {
        std::string why;
        if (durable::rename(native(from), native(to), false, why))
            return true;
        causes << cause(m_name, why);
        return false;
    }

    bool link(const QString& from, const QString& to, QStringList& causes) const
    {
        std::string why;
        if (durable::link(native(from), native(to), why))
            return true;
        causes << cause(m_name, why);
        return false;
    }

    bool remove(const QString& path, QStringList& causes) const
    {
        std::string why;
        if (durable::remove(native(path), why))
            return true;
        causes << cause(m_name, why);
        return false;
    }

    static bool sameFile(const QString& first, const QString& second)
    {
        return durable::sameFile(native(first), native(second));
    }

    // Renames `from` over the catalogue's name. When a kill came after an
    // earlier rename's link, both names are the file already: renaming one
    // name of a file over another does nothing, so the spare one goes.
    bool putInPlace(const QString& from, QStringList& causes) const
    {
        if (sameFile(from, m_target))
            return remove(from, causes);
        std::string why;
        if (durable::rename(native(from), native(m_target), true, why))
            return true;
        causes << cause(m_name, why);
        return false;
    }

    // What is left of a restore once it has ended either way; the next start
    // removes what can't be removed now.
    static void removeQuietly(const QString& path)
    {
        std::string ignored;
        durable::remove(native(path), ignored);
    }

    QString m_name;
    QString m_target;
    QString m_temporary;
    QString m_old;
};

class Run final
{
public:
    // With `keepNotice`, an ending leaves the record saying how it ended,
    // until the user has been told (forgetNotice).
    Run(const QString& work, Plan plan, bool keepNotice)
        : m_work(work), m_plan(std::move(plan)), m_keepNotice(keepNotice)
    {
    }

    Outcome prepare(const QString& backup, const QList<backupset::Member>& members);
    Outcome replace();
    Outcome undo();
    Outcome undoPreparation();
    Outcome tidyRestored();
    Outcome tidyUndone();

private:
    QString safetyPath() const { return m_work.filePath(m_plan.safety); }
    QString recordPath() const { return m_work.filePath(pendingName); }
    bool writeRecord();
    bool removeRecord();
    bool conclude(Plan::State ended);
    Outcome outcome(Result result) const { return {result, safetyPath(), m_causes}; }

    QDir m_work;
    Plan m_plan;
    bool m_keepNotice = false;
    QStringList m_causes;
};

bool Run::writeRecord()
{
    std::string why;
    if (durable::replaceFile(native(recordPath()), m_plan.toText().toStdString(), why))
        return true;
    m_causes << cause(pendingName, why);
    return false;
}

bool Run::removeRecord()
{
    std::string why;
    if (durable::remove(native(recordPath()), why))
        return true;
    m_causes << cause(pendingName, why);
    return false;
}

// Either way, the record stops saying that files are to move: nothing may
// move again after this.
bool Run::conclude(Plan::State ended)
{
    if (!m_keepNotice)
        return removeRecord();
    m_plan.state = ended;
    return writeRecord();
}

Outcome Run::prepare(const QString& backup, const QList<backupset::Member>& members)
{
    // A folder standing where a catalogue or its journal must go would be
    // moved aside like a file: refused before anything is done.
    for (const Plan::Item& item : m_plan.items) {
        const QString target = m_work.filePath(item.name);
        for (const QString& path : {target, journalOf(target)}) {
            if (QFileInfo(path).isDir())
                m_causes << QFileInfo(path).fileName() +
                                QStringLiteral("：工作文件夹中有同名的文件夹");
        }
    }
    if (!m_causes.isEmpty())
        return outcome(Result::Undone);
    // A record whose flush failed may be there all the same.
    if (!writeRecord())
        return undoPreparation();

    std::string why;
    const QString safety = safetyPath();
    if (!durable::makeFolder(native(safety), why)) {
        m_causes << cause(QFileInfo(safety).fileName(), why);
        return undoPreparation();
    }
    // The files as they are now, each with its journal, so that a copy is
    // whole even where a crash left a change unfinished.
    const QStringList current = m_work.entryList(
        {QStringLiteral("*.edb"), QStringLiteral("*.edb-journal")}, QDir::Files, QDir::Name);
    for (const QString& name : current) {
        if (!durable::copyFile(native(m_work.filePath(name)), native(QDir(safety).filePath(name)),
                               why)) {
            m_causes << cause(name, why);
            return undoPreparation();
        }
    }
    if (!durable::syncFolder(native(safety), why)) {
        m_causes << cause(QFileInfo(safety).fileName(), why);
        return undoPreparation();
    }
    for (qsizetype i = 0; i < members.size(); ++i) {
        const backupset::Member& member = members[i];
        const QString copy = m_work.filePath(m_plan.items[i].temporary);
        qint64 size = 0;
        QByteArray sha256;
        QString error;
        if (!durable::copyFile(native(QDir(backup).filePath(member.name)), native(copy), why)) {
            m_causes << cause(member.name, why);
        } else if (!backupset::fingerprint(copy, size, sha256, error)) {
            m_causes << member.name + QStringLiteral("：") + error;
        } else if (size != member.size || sha256 != member.sha256) {
            m_causes << member.name + QStringLiteral("：复制出的文件与检查过的备份文件不同");
        }
        if (!m_causes.isEmpty())
            return undoPreparation();
    }
    if (!durable::syncFolder(native(m_work.path()), why)) {
        m_causes << cause(QStringLiteral("."), why);
        return undoPreparation();
    }
    // From here on the record may say "replacing", even when its writing
    // failed: only the undoing that follows it is safe.
    m_plan.state = Plan::State::Replacing;
    if (!writeRecord())
        return undo();
    return replace();
}

Outcome Run::replace()
{
    for (const Plan::Item& item : m_plan.items) {
        if (!Moves(m_work, item).replace(m_causes))
            return undo();
    }
    if (!conclude(Plan::State::Restored))
        return undo();
    return tidyRestored();
}

Outcome Run::tidyRestored()
{
    for (const Plan::Item& item : m_plan.items)
        Moves(m_work, item).removeOld();
    return outcome(Result::Restored);
}

Outcome Run::undo()
{
    // Should the record not take the new state, a later start finishes the
    // restore instead: the moves of both directions meet in the same files.
    m_plan.state = Plan::State::Undoing;
    writeRecord();
    bool ok = true;
    for (qsizetype i = m_plan.items.size(); i-- > 0;)
        ok = Moves(m_work, m_plan.items[i]).undo(m_causes) && ok;
    // Once the record no longer says so nothing may move again: a copy put
    // back aside is only removed after it.
    if (!ok || !conclude(Plan::State::Undone))
        return outcome(ok ? Result::Undone : Result::Stuck);
    return tidyUndone();
}

Outcome Run::tidyUndone()
{
    for (const Plan::Item& item : m_plan.items)
        Moves(m_work, item).removeTemporary();
    // The safety copies of a restore that changed nothing: files, then the folder.
    const QDir safety(safetyPath());
    std::string ignored;
    for (const QString& name : safety.entryList(QDir::Files | QDir::Hidden | QDir::System))
        durable::remove(native(safety.filePath(name)), ignored);
    durable::remove(native(safety.path()), ignored);
    return outcome(Result::Undone);
}

Outcome Run::undoPreparation()
{
    // Nothing was replaced yet: only copies go. A record removed goes last,
    // so that until then a kill leaves them named for the next start.
    if (m_keepNotice) {
        conclude(Plan::State::Undone);
        return tidyUndone();
    }
    tidyUndone();
    removeRecord();
    return outcome(Result::Undone);
}

std::optional<Plan> readPlan(const QString& record)
{
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Plan::fromText(file.readAll());
}

QString newSafetyFolder(const QDir& work, const QString& backup)
{
    const QString base = QStringLiteral("恢复前的数据-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; QFileInfo::exists(QDir(backup).filePath(name)); ++n)
        name = base + QStringLiteral("-%1").arg(n);
    return work.relativeFilePath(QDir(backup).filePath(name));
}

} // namespace

Outcome replaceCatalogues(const QString& work, const QString& backup,
                          const QList<backupset::Member>& members)
{
    const QDir dir(work);
    // A restore the start could not finish comes first: its record would
    // otherwise be written over, and its files never put back.
    if (present(dir.filePath(pendingName))) {
        const Outcome earlier = finishInterrupted(work);
        if (earlier.result == Result::Stuck)
            return earlier;
    }
    Plan plan;
    plan.safety = newSafetyFolder(dir, backup);
    for (const backupset::Member& member : members) {
        const QString temporary = temporarynames::pathFor(dir, member.name, QStringLiteral("part"));
        const QString old = temporarynames::pathFor(dir, member.name, QStringLiteral("old"));
        plan.items.append(
            {member.name, QFileInfo(temporary).fileName(), QFileInfo(old).fileName()});
    }
    // The user is told at once how it ended: no notice is kept.
    return Run(work, plan, false).prepare(backup, members);
}

Outcome finishInterrupted(const QString& work)
{
    const QString record = QDir(work).filePath(pendingName);
    if (!present(record))
        return {};
    const std::optional<Plan> plan = readPlan(record);
    if (!plan)
        return {Result::Stuck, {}, {QStringLiteral("%1：记录无法读取").arg(pendingName)}};
    Run run(work, *plan, true);
    switch (plan->state) {
    case Plan::State::Preparing:
        return run.undoPreparation();
    case Plan::State::Replacing:
        return run.replace();
    case Plan::State::Undoing:
        return run.undo();
    // Ended at an earlier start that was cut short before the user was told.
    case Plan::State::Restored:
        return run.tidyRestored();
    case Plan::State::Undone:
        return run.tidyUndone();
    }
    return {};
}

bool isUnfinished(const QString& work)
{
    const QString record = QDir(work).filePath(pendingName);
    if (!present(record))
        return false;
    const std::optional<Plan> plan = readPlan(record);
    return !plan || !plan->hasEnded();
}

void forgetNotice(const QString& work)
{
    const QString record = QDir(work).filePath(pendingName);
    const std::optional<Plan> plan = readPlan(record);
    std::string ignored;
    if (plan && plan->hasEnded())
        durable::remove(native(record), ignored);
}

} // namespace restoring
