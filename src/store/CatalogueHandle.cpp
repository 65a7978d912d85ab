#include "CatalogueHandle.h"

#include "Database.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A bare name: a database is always a file of the working directory.
bool isPlainName(const std::string& name)
{
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." &&
           name != "..";
}

} // namespace

std::uint64_t CatalogueHandle::generation() const
{
    return m_current ? m_current->generation() : 0;
}

std::string CatalogueHandle::lastError() const
{
    return m_current ? m_current->lastError() : std::string();
}

void CatalogueHandle::failWriteAfter(int n)
{
    Database::faultCountdown = n;
}

bool CatalogueHandle::isDamaged() const
{
    return m_current && !m_current->damage().empty();
}

std::string CatalogueHandle::damage() const
{
    return m_current ? m_current->damage() : std::string();
}

store::Problem CatalogueHandle::damageProblem() const
{
    return m_current ? m_current->damageProblem() : store::Problem();
}

void CatalogueHandle::setDamageHandler(DamageHandler handler)
{
    store::setDamageHandler(std::move(handler));
}

CatalogueHandle::CatalogueHandle() = default;
CatalogueHandle::~CatalogueHandle() = default;

bool CatalogueHandle::create(const std::string& name, const std::vector<FieldDef>& fields)
{
    m_fileProblem = {};
    if (!isPlainName(name)) {
        m_fileProblem.fault = store::Fault::BadName;
        m_fileError = store::describe(m_fileProblem);
        return false;
    }
    return Database::createFile(fileOf(name), fields, m_fileError);
}

bool CatalogueHandle::open(const std::string& name)
{
    return take(read(name));
}

CatalogueHandle::Opening CatalogueHandle::read(const std::string& name, const std::atomic<bool>* stop)
{
    Opening result{name, nullptr, {}};
    if (!isPlainName(name))
        result.problem.fault = store::Fault::BadName;
    else
        result.db = Database::openFile(name, fileOf(name), result.problem, stop);
    return result;
}

bool CatalogueHandle::take(Opening opening)
{
    m_fileProblem = opening.problem;
    if (!opening.db) {
        m_fileError = store::describe(m_fileProblem);
        return false;
    }
    close(opening.name);
    m_open[opening.name] = opening.db;
    m_current = opening.db;
    return true;
}

CatalogueHandle::Opening CatalogueHandle::release(const std::string& alias)
{
    Opening released{alias, nullptr, {}};
    auto it = m_open.find(alias);
    if (it == m_open.end())
        return released;
    released.db = it->second;
    close(alias);
    return released;
}

void CatalogueHandle::close(const std::string& alias)
{
    auto it = m_open.find(alias);
    if (it == m_open.end())
        return;
    if (m_current == it->second)
        m_current.reset();
    m_open.erase(it);
}

void CatalogueHandle::closeAll()
{
    m_current.reset();
    m_open.clear();
}

bool CatalogueHandle::select(const std::string& alias)
{
    auto it = m_open.find(alias);
    if (it == m_open.end())
        return false;
    m_current = it->second;
    return true;
}

void CatalogueHandle::deselect()
{
    m_current.reset();
}

bool CatalogueHandle::isOpen(const std::string& alias) const
{
    return m_open.count(alias) > 0;
}

std::string CatalogueHandle::current() const
{
    return m_current ? m_current->alias() : std::string();
}

Database* CatalogueHandle::currentDb() const
{
    return m_current.get();
}

std::vector<FieldDef> CatalogueHandle::fields() const
{
    return m_current ? m_current->fields() : std::vector<FieldDef>();
}

int CatalogueHandle::recordCount() const
{
    return m_current ? m_current->count() : 0;
}

int CatalogueHandle::recordNumber() const
{
    return m_current ? m_current->position() : 0;
}

void CatalogueHandle::first()
{
    if (m_current)
        m_current->setPosition(1);
}

void CatalogueHandle::last()
{
    if (m_current)
        m_current->setPosition(std::max(m_current->count(), 1));
}

bool CatalogueHandle::scanFields(int fields,
                             const std::function<bool(int, const std::string_view*)>& visit)
{
    return m_current && m_current->scanFields(fields, visit);
}

void CatalogueHandle::goTo(int n)
{
    if (m_current)
        m_current->setPosition(n);
}

void CatalogueHandle::skip(int n)
{
    if (m_current)
        m_current->setPosition(m_current->position() + n);
}

bool CatalogueHandle::isBeforeFirst() const
{
    return m_current && (m_current->position() < 1 || m_current->count() == 0);
}

bool CatalogueHandle::isAfterLast() const
{
    return m_current && m_current->position() > m_current->count();
}

std::string_view CatalogueHandle::readField(int n)
{
    return m_current ? m_current->readField(n) : std::string_view();
}

bool CatalogueHandle::find(const Predicate& predicate)
{
    Database* db = currentDb();
    if (!db)
        return false;
    const int start = db->position();
    for (int n = std::max(start, 1); n <= db->count(); ++n) {
        db->setPosition(n);
        if (predicate())
            return true;
    }
    db->setPosition(start);
    return false;
}

bool CatalogueHandle::append(const std::vector<std::string>& values)
{
    return m_current && m_current->append(values);
}

bool CatalogueHandle::appendBlank()
{
    return append({});
}

bool CatalogueHandle::openGap(int f)
{
    return m_current && m_current->openGap(f);
}

bool CatalogueHandle::modify(const std::vector<std::string>& values)
{
    return m_current && m_current->modify(values);
}

bool CatalogueHandle::remove()
{
    return m_current && m_current->markDeleted();
}

bool CatalogueHandle::remove(const Predicate& predicate)
{
    Database* db = currentDb();
    if (!db || !db->beginUnit())
        return false;
    bool ok = true;
    for (int n = std::max(db->position(), 1); ok && n <= db->count(); ++n) {
        db->setPosition(n);
        if (predicate())
            ok = db->markDeleted();
    }
    db->setPosition(db->count() + 1);
    return db->endUnit(ok) && ok;
}

bool CatalogueHandle::isDeleted() const
{
    return m_current && m_current->isDeleted();
}

bool CatalogueHandle::pack()
{
    return m_current && m_current->pack();
}

bool CatalogueHandle::zap()
{
    return m_current && m_current->zap();
}

CatalogueHandle::WriteScope::WriteScope(CatalogueHandle& store) : m_db(store.m_current)
{
    auto db = m_db.lock();
    if (!db || !db->beginUnit())
        m_done = true;
}

CatalogueHandle::WriteScope::~WriteScope()
{
    if (auto db = m_db.lock(); db && !m_done)
        db->endUnit(false);
}

bool CatalogueHandle::WriteScope::commit()
{
    auto db = m_db.lock();
    if (!db || m_done)
        return false;
    m_done = true;
    return db->endUnit(true);
}
