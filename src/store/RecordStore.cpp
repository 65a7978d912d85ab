/*
 * Keeps the open databases by alias, holds one of them as current and passes record work on to it.
 * Opening takes two steps: read() loads a database into an Opening without setting any member of
 * the store, then take() adds it to m_open and makes it current. m_current shares ownership with
 * the entry in m_open, so closing has to clear both. With no current database, moves do nothing
 * and record calls give zero, false, null or an empty value. WriteScope groups writes into one
 * unit of the database it began with.
 */
#include "RecordStore.h"

#include "Database.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A bare name: a database is always a file of the working directory.
bool isPlainName(const std::string& name)
{
    // The colon is barred as well as both slashes, because "C:x" names another place without a
    // slash. Only the exact "." and ".." are refused, so "a..b" passes.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." &&
           name != "..";
}

} // namespace

std::uint64_t RecordStore::generation() const
{
    return m_current ? m_current->generation() : 0;
}

std::string RecordStore::lastError() const
{
    return m_current ? m_current->lastError() : std::string();
}

void RecordStore::failWriteAfter(int n)
{
    Database::faultCountdown = n;
}

bool RecordStore::isDamaged() const
{
    return m_current && !m_current->damage().empty();
}

std::string RecordStore::damage() const
{
    return m_current ? m_current->damage() : std::string();
}

store::Problem RecordStore::damageProblem() const
{
    return m_current ? m_current->damageProblem() : store::Problem();
}

void RecordStore::setDamageHandler(DamageHandler handler)
{
    store::setDamageHandler(std::move(handler));
}

RecordStore::RecordStore() = default;
RecordStore::~RecordStore() = default;

bool RecordStore::create(const std::string& name, const std::vector<FieldDef>& fields)
{
    // Clears what an earlier open() left. createFile() reports in words only, so when it fails the
    // cause is in m_fileError and m_fileProblem stays empty.
    m_fileProblem = {};
    if (!isPlainName(name)) {
        m_fileProblem.fault = store::Fault::BadName;
        m_fileError = store::describe(m_fileProblem);
        return false;
    }
    return Database::createFile(fileOf(name), fields, m_fileError);
}

bool RecordStore::open(const std::string& name)
{
    return take(read(name));
}

RecordStore::Opening RecordStore::read(const std::string& name, const std::atomic<bool>* stop)
{
    Opening result{name, nullptr, {}};
    if (!isPlainName(name))
        result.problem.fault = store::Fault::BadName;
    else
        result.db = Database::openFile(name, fileOf(name), result.problem, stop);
    return result;
}

bool RecordStore::take(Opening opening)
{
    m_fileProblem = opening.problem;
    // A failed opening returns before anything is closed, so a database already open under this
    // alias stays open, and the current one stays current.
    if (!opening.db) {
        m_fileError = store::describe(m_fileProblem);
        return false;
    }
    close(opening.name);
    m_open[opening.name] = opening.db;
    m_current = opening.db;
    return true;
}

void RecordStore::close(const std::string& alias)
{
    auto it = m_open.find(alias);
    if (it == m_open.end())
        return;
    // Without this, m_current would keep the closed database alive and in use after its alias is
    // gone.
    if (m_current == it->second)
        m_current.reset();
    m_open.erase(it);
}

void RecordStore::closeAll()
{
    m_current.reset();
    m_open.clear();
}

bool RecordStore::select(const std::string& alias)
{
    auto it = m_open.find(alias);
    if (it == m_open.end())
        return false;
    m_current = it->second;
    return true;
}

void RecordStore::deselect()
{
    m_current.reset();
}

bool RecordStore::isOpen(const std::string& alias) const
{
    return m_open.count(alias) > 0;
}

std::string RecordStore::current() const
{
    return m_current ? m_current->alias() : std::string();
}

Database* RecordStore::currentDb() const
{
    return m_current.get();
}

std::vector<FieldDef> RecordStore::fields() const
{
    return m_current ? m_current->fields() : std::vector<FieldDef>();
}

int RecordStore::recordCount() const
{
    return m_current ? m_current->count() : 0;
}

int RecordStore::recordNumber() const
{
    return m_current ? m_current->position() : 0;
}

void RecordStore::first()
{
    if (m_current)
        m_current->setPosition(1);
}

void RecordStore::last()
{
    // An empty database gives max(0, 1), so position 1 is asked for rather than 0.
    if (m_current)
        m_current->setPosition(std::max(m_current->count(), 1));
}

bool RecordStore::scanFields(int fields,
                             const std::function<bool(int, const std::string_view*)>& visit)
{
    return m_current && m_current->scanFields(fields, visit);
}

void RecordStore::goTo(int n)
{
    if (m_current)
        m_current->setPosition(n);
}

void RecordStore::skip(int n)
{
    if (m_current)
        m_current->setPosition(m_current->position() + n);
}

bool RecordStore::isBeforeFirst() const
{
    // An empty database is before the first record wherever it stands. At position 1 with a count
    // of 0, isAfterLast() holds too.
    return m_current && (m_current->position() < 1 || m_current->count() == 0);
}

bool RecordStore::isAfterLast() const
{
    return m_current && m_current->position() > m_current->count();
}

std::string_view RecordStore::readField(int n)
{
    return m_current ? m_current->readField(n) : std::string_view();
}

bool RecordStore::find(const Predicate& predicate)
{
    Database* db = currentDb();
    if (!db)
        return false;
    // The search includes the current record, so finding the next match needs a skip(1) first. A
    // position of 0 starts at record 1. The predicate must not close this database, since the loop
    // goes on using the plain pointer.
    const int start = db->position();
    for (int n = std::max(start, 1); n <= db->count(); ++n) {
        db->setPosition(n);
        if (predicate())
            return true;
    }
    db->setPosition(start);
    return false;
}

bool RecordStore::append(const std::vector<std::string>& values)
{
    return m_current && m_current->append(values);
}

bool RecordStore::appendBlank()
{
    return append({});
}

bool RecordStore::openGap(int f)
{
    return m_current && m_current->openGap(f);
}

bool RecordStore::modify(const std::vector<std::string>& values)
{
    return m_current && m_current->modify(values);
}

bool RecordStore::remove()
{
    return m_current && m_current->markDeleted();
}

bool RecordStore::remove(const Predicate& predicate)
{
    Database* db = currentDb();
    if (!db || !db->beginUnit())
        return false;
    bool ok = true;
    // Records before the current position are left alone, and the first mark that fails ends the
    // loop.
    for (int n = std::max(db->position(), 1); ok && n <= db->count(); ++n) {
        db->setPosition(n);
        if (predicate())
            ok = db->markDeleted();
    }
    db->setPosition(db->count() + 1);
    // endUnit() stands first so that it runs even when ok is false: the unit opened above must be
    // ended either way.
    return db->endUnit(ok) && ok;
}

bool RecordStore::isDeleted() const
{
    return m_current && m_current->isDeleted();
}

bool RecordStore::pack()
{
    return m_current && m_current->pack();
}

bool RecordStore::zap()
{
    return m_current && m_current->zap();
}

// Holds the database weakly: a later select() does not redirect the scope, and closing the
// database is not held up by it. m_done means there is no unit left for this scope to end, which
// is so from the start when none could begin.
RecordStore::WriteScope::WriteScope(RecordStore& store) : m_db(store.m_current)
{
    auto db = m_db.lock();
    if (!db || !db->beginUnit())
        m_done = true;
}

RecordStore::WriteScope::~WriteScope()
{
    if (auto db = m_db.lock(); db && !m_done)
        db->endUnit(false);
}

bool RecordStore::WriteScope::commit()
{
    auto db = m_db.lock();
    if (!db || m_done)
        return false;
    // Set before the unit ends, so the destructor does not end it a second time when endUnit()
    // fails.
    m_done = true;
    return db->endUnit(true);
}
