#include "CatalogueReader.h"

#include "FileFormat.h"

#include <climits>
#include <filesystem>

namespace {

// How often a long read looks at the stop flag.
constexpr int stopCheckEvery = 256;

std::string fieldColumns(std::size_t count)
{
    std::string columns;
    for (std::size_t n = 1; n <= count; ++n)
        columns += (n > 1 ? ", f" : "f") + std::to_string(n);
    return columns;
}

} // namespace

bool CatalogueReader::read(const std::string& path, const Visit& visit,
                           const std::atomic<bool>* stop)
{
    m_fields.clear();
    m_stamp = {};
    m_problem = {};
    m_stopped = false;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return fail(store::Fault::Missing);
    if (!m_db.openReadOnly(path))
        return fail(store::Fault::CannotOpen);
    sqlite3_busy_timeout(m_db.handle(), 2000);
    // One read transaction: the fields, the stamp and the records all belong
    // to the same version of the file.
    if (!m_db.exec("BEGIN"))
        return fail(store::Fault::CannotOpen);
    // The alias is the file's name without its extension, as the store names it.
    const bool ok =
        readFields(std::filesystem::path(path).stem().string()) && readRecords(visit, stop);
    m_db.rollback();
    m_db.close();
    return ok;
}

bool CatalogueReader::readFields(const std::string& alias)
{
    // The first read takes the lock, and finds a journal left to roll back.
    sqlite::Statement id(m_db.handle(), "PRAGMA application_id");
    if (id.step() != SQLITE_ROW || id.columnInt(0) != fileformat::applicationId)
        return fail(store::Fault::Foreign);
    sqlite::Statement version(m_db.handle(), "PRAGMA user_version");
    m_version = version.step() == SQLITE_ROW ? static_cast<int>(version.columnInt(0)) : 0;
    if (m_version != fileformat::olderVersion && m_version != fileformat::currentVersion)
        return fail(store::Fault::Foreign);
    // A commit can't change the file while this transaction reads it.
    m_stamp = FileStamp::of(m_db.handle());

    if (!fileformat::readFields(m_db.handle(), m_fields))
        return fail(store::Fault::Foreign);
    const store::Problem fields = fileformat::checkFields(alias, m_fields);
    if (fields.fault != store::Fault::None) {
        m_problem = fields;
        return false;
    }
    return true;
}

bool CatalogueReader::readRecords(const Visit& visit, const std::atomic<bool>* stop)
{
    const std::string columns = fieldColumns(m_fields.size());
    sqlite::Statement count(m_db.handle(), "SELECT count(*) FROM records");
    if (count.step() != SQLITE_ROW)
        return fail(store::Fault::Unreadable);
    const long long total = count.columnInt(0);
    if (total > INT_MAX)
        return fail(store::Fault::Unreadable);
    // The older format numbers its records 1 .. N; the current one keeps
    // them in the order of their sparse keys.
    sqlite::Statement records(m_db.handle(),
                              "SELECT " + columns + " FROM records ORDER BY " +
                                  (m_version == fileformat::olderVersion ? "recno" : "pos"));
    if (!records.isValid())
        return fail(store::Fault::Foreign);
    std::vector<std::string_view> values(m_fields.size());
    int record = 0;
    int rc = SQLITE_OK;
    while ((rc = records.step()) == SQLITE_ROW) {
        ++record;
        if ((record - 1) % stopCheckEvery == 0 && stop && stop->load()) {
            m_stopped = true;
            return false;
        }
        // More records than counted: the file is not what it claims to be.
        if (record > total)
            return fail(store::Fault::Gap, record);
        for (std::size_t i = 0; i < values.size(); ++i) {
            int type = SQLITE_NULL;
            values[i] = records.columnBytes(static_cast<int>(i), type);
            if (type != SQLITE_BLOB && type != SQLITE_TEXT)
                return fail(store::Fault::NotText, record, static_cast<int>(i) + 1);
        }
        if (!visit(record, static_cast<int>(total), values.data()))
            return true;
    }
    if (rc != SQLITE_DONE)
        return fail(store::Fault::Unreadable, record + 1);
    if (record != total)
        return fail(store::Fault::Gap, record + 1);
    return true;
}

bool CatalogueReader::fail(store::Fault fault, long long record, int field)
{
    const int code = m_db.handle() ? sqlite3_errcode(m_db.handle()) & 0xFF : SQLITE_OK;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        fault = store::Fault::InUse;
    // An unfinished change that this connection may not roll back.
    if (code == SQLITE_READONLY)
        fault = store::Fault::CannotOpen;
    const bool sqliteSaid = code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE;
    m_problem = {fault, record, field, sqliteSaid ? m_db.errorMessage() : std::string()};
    return false;
}
