/*
 * Puts a handle's own state (stamp, error texts, count of open scopes) around a shared Database,
 * which does the reading and writing. Opening runs through read(), which touches no handle, and
 * take(), which installs the result. Single writes pass their result through wrote(), which renews
 * the stamp unless a WriteScope is open; a scope leaves that to its end. Calls made with no
 * database open fall back to an empty value, false or no action.
 */
#include "CatalogueHandle.h"

#include "Database.h"
#include "HandleRegistry.h"

#include <cstdio>
#include <cstdlib>

namespace {

// A bare name: a database is always a file of the working directory.
bool isPlainName(const std::string& name)
{
    // fileOf() only appends ".edb", so a separator or a drive colon would lead out of the working
    // directory: "data" passes, "../data" and "C:data" do not.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." &&
           name != "..";
}

} // namespace

std::uint64_t CatalogueHandle::generation() const
{
    return m_db ? m_db->generation() : 0;
}

std::string CatalogueHandle::lastError() const
{
    return m_db ? m_db->lastError() : std::string();
}

void CatalogueHandle::failWriteAfter(int n)
{
    // The countdown belongs to the Database class, not to this handle's database, so writes
    // through other handles are not set apart from it.
    Database::faultCountdown = n;
}

bool CatalogueHandle::isDamaged() const
{
    return m_db && !m_db->damage().empty();
}

std::string CatalogueHandle::damage() const
{
    return m_db ? m_db->damage() : std::string();
}

store::Problem CatalogueHandle::damageProblem() const
{
    return m_db ? m_db->damageProblem() : store::Problem();
}

void CatalogueHandle::setDamageHandler(DamageHandler handler)
{
    store::setDamageHandler(std::move(handler));
}

// The registry keeps this address, so it must outlive the handle; the destructor takes the address
// out again.
CatalogueHandle::CatalogueHandle(HandleRegistry* registry) : m_registry(registry)
{
    if (m_registry)
        m_registry->add(this);
}

CatalogueHandle::~CatalogueHandle()
{
    if (m_registry)
        m_registry->remove(this);
}

bool CatalogueHandle::isUnchanged(const std::string& alias, const FileStamp& read)
{
    return read.isValid() && FileStamp::of(fileOf(alias)) == read;
}

bool CatalogueHandle::hasChanged() const
{
    return !m_db || !isUnchanged(m_db->alias(), m_stamp);
}

void CatalogueHandle::takeStamp()
{
    m_stamp = m_db ? FileStamp::of(fileOf(m_db->alias())) : FileStamp();
}

// Passes `ok` through unchanged and renews the stamp for a failed write too. Inside a scope the
// stamp waits, since nothing is committed yet; WriteScope::end() calls here once the count is
// down.
bool CatalogueHandle::wrote(bool ok)
{
    if (m_scopes == 0)
        takeStamp();
    return ok;
}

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

CatalogueHandle::Opening CatalogueHandle::read(const std::string& name,
                                               const std::atomic<bool>* stop,
                                               const std::string& folder)
{
    Opening result{name, nullptr, {}};
    if (!isPlainName(name)) {
        result.problem.fault = store::Fault::BadName;
        return result;
    }
    // Stamped through the connection that reads it: no other is opened.
    const std::string file = folder.empty() ? fileOf(name) : folder + '/' + fileOf(name);
    // The alias and the path are separate: with folder "copy" and name "data", "copy/data.edb" is
    // read but the alias stays "data", so later stamp checks look at data.edb in the working
    // directory.
    result.db = Database::openFile(name, file, result.problem, stop);
    if (result.db)
        result.stamp = result.db->readStamp();
    return result;
}

int CatalogueHandle::countRead(const Opening& opening)
{
    return opening.db ? opening.db->count() : 0;
}

bool CatalogueHandle::scanRead(const Opening& opening, int fields,
                               const std::function<bool(int, const std::string_view*)>& visit)
{
    return opening.db && opening.db->walkFields(fields, visit).fault == store::Fault::None;
}

std::shared_ptr<const std::string> CatalogueHandle::sharedTextsRead(const Opening& opening)
{
    return opening.db ? opening.db->sharedTexts() : nullptr;
}

bool CatalogueHandle::take(Opening opening)
{
    // Replaced on success as well, then holding no fault, while m_fileError keeps the text of the
    // last failure.
    m_fileProblem = opening.problem;
    if (!opening.db) {
        m_fileError = store::describe(m_fileProblem);
        return false;
    }
    // The old file goes first: the same file is never open twice here.
    m_db.reset();
    m_db = std::move(opening.db);
    // Scopes begun on the former database no longer count; their end() sees a different database
    // and leaves this number alone.
    m_scopes = 0;
    // A change since that stamp shows as a change, and the file is read again.
    m_stamp = opening.stamp;
    return true;
}

CatalogueHandle::Opening CatalogueHandle::release()
{
    // The pointer is copied before close() drops the handle's own, which keeps the database and
    // its position alive.
    Opening released{alias(), m_db, {}};
    close();
    return released;
}

void CatalogueHandle::close()
{
    m_db.reset();
    m_stamp = {};
    m_scopes = 0;
}

std::string CatalogueHandle::alias() const
{
    return m_db ? m_db->alias() : std::string();
}

std::vector<FieldDef> CatalogueHandle::fields() const
{
    return m_db ? m_db->fields() : std::vector<FieldDef>();
}

int CatalogueHandle::recordCount() const
{
    return m_db ? m_db->count() : 0;
}

int CatalogueHandle::recordNumber() const
{
    return m_db ? m_db->position() : 0;
}

void CatalogueHandle::first()
{
    if (m_db)
        m_db->setPosition(1);
}

void CatalogueHandle::last()
{
    // With no records this goes to 1, which is recordCount() + 1 and so after the last.
    if (m_db)
        m_db->setPosition(std::max(m_db->count(), 1));
}

bool CatalogueHandle::scanFields(int fields,
                             const std::function<bool(int, const std::string_view*)>& visit)
{
    return m_db && m_db->scanFields(fields, visit);
}

std::shared_ptr<const std::string> CatalogueHandle::sharedTexts() const
{
    return m_db ? m_db->sharedTexts() : nullptr;
}

void CatalogueHandle::goTo(int n)
{
    if (m_db)
        m_db->setPosition(n);
}

void CatalogueHandle::skip(int n)
{
    if (m_db)
        m_db->setPosition(m_db->position() + n);
}

bool CatalogueHandle::isBeforeFirst() const
{
    // An empty database counts as before the first wherever it stands; at position 1 isAfterLast()
    // holds as well.
    return m_db && (m_db->position() < 1 || m_db->count() == 0);
}

bool CatalogueHandle::isAfterLast() const
{
    return m_db && m_db->position() > m_db->count();
}

std::string_view CatalogueHandle::readField(int n)
{
    return m_db ? m_db->readField(n) : std::string_view();
}

// The predicate gets no argument and reads the current record through the handle, hence the move
// before each call. It must not close or reopen this handle, because `db` is a plain pointer that
// would be left dangling. From position 0 the search starts at record 1.
bool CatalogueHandle::find(const Predicate& predicate)
{
    Database* db = m_db.get();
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
    return wrote(m_db && m_db->append(values));
}

bool CatalogueHandle::appendBlank()
{
    return append({});
}

bool CatalogueHandle::openGap(int f)
{
    return wrote(m_db && m_db->openGap(f));
}

bool CatalogueHandle::modify(const std::vector<std::string>& values)
{
    return wrote(m_db && m_db->modify(values));
}

bool CatalogueHandle::remove()
{
    return wrote(m_db && m_db->markDeleted());
}

// All marks form one unit: the first that fails ends the loop, and endUnit(false) then undoes the
// earlier ones. The position ends after the last record, whatever the outcome.
bool CatalogueHandle::remove(const Predicate& predicate)
{
    Database* db = m_db.get();
    if (!db || !db->beginUnit())
        return false;
    bool ok = true;
    for (int n = std::max(db->position(), 1); ok && n <= db->count(); ++n) {
        db->setPosition(n);
        if (predicate())
            ok = db->markDeleted();
    }
    db->setPosition(db->count() + 1);
    // endUnit() stands first so that it runs even when `ok` is false; the other way round the unit
    // would stay open.
    return wrote(db->endUnit(ok) && ok);
}

bool CatalogueHandle::isDeleted() const
{
    return m_db && m_db->isDeleted();
}

bool CatalogueHandle::pack()
{
    return wrote(m_db && m_db->pack());
}

bool CatalogueHandle::zap()
{
    return wrote(m_db && m_db->zap());
}

// Holds the database weakly, so a scope never keeps a closed file open. If no unit could be begun,
// the scope counts as done from the start: commit() returns false and the destructor does nothing.
// The handle must outlive the scope.
CatalogueHandle::WriteScope::WriteScope(CatalogueHandle& store) : m_handle(store), m_db(store.m_db)
{
    auto db = m_db.lock();
    if (!db || !db->beginUnit())
        m_done = true;
    else
        ++m_handle.m_scopes;
}

CatalogueHandle::WriteScope::~WriteScope()
{
    if (auto db = m_db.lock(); db && !m_done) {
        db->endUnit(false);
        end();
    }
}

bool CatalogueHandle::WriteScope::commit()
{
    auto db = m_db.lock();
    if (!db || m_done)
        return false;
    // Set before the commit is tried, so that after a failed one the destructor doesn't end the
    // unit a second time.
    m_done = true;
    const bool ok = db->endUnit(true);
    end();
    return ok;
}

void CatalogueHandle::WriteScope::end()
{
    // Only while the handle still has the scope's database open.
    if (m_handle.m_db == m_db.lock() && m_handle.m_scopes > 0) {
        // Lowered before wrote() looks at it: an inner scope goes from 2 to 1 and takes no stamp,
        // the outermost from 1 to 0 and does.
        --m_handle.m_scopes;
        m_handle.wrote(true);
    }
}
