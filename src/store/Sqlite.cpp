#include "Sqlite.h"

#include "Text.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace sqlite {

namespace {

// The length of the printable UTF-8 character `text` begins with; 0 when it
// begins with a control character or a byte that starts no character.
std::size_t validSequence(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80)
        return lead < 0x20 || lead == 0x7F ? 0 : 1;
    for (std::size_t length = 2; length <= std::min<std::size_t>(4, text.size()); ++length) {
        if (text::isValidUtf8(text.substr(0, length)))
            return length;
    }
    return 0;
}

bool isPlainAscii(std::string_view text)
{
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

} // namespace

std::string errorMessage(sqlite3* db)
{
    return plainText(sqlite3_errmsg(db));
}

std::string plainText(std::string_view said)
{
    const std::size_t open = said.rfind(" (");
    if (open != std::string_view::npos && said.ends_with(')') &&
        !isPlainAscii(said.substr(open + 2, said.size() - open - 3)))
        said = said.substr(0, open);
    std::string shown;
    static const char hex[] = "0123456789abcdef";
    while (!said.empty()) {
        const std::size_t length = validSequence(said);
        if (length > 0) {
            shown += said.substr(0, length);
            said.remove_prefix(length);
            continue;
        }
        const auto byte = static_cast<unsigned char>(said.front());
        // Lines of a message (the integrity check's) go on one line of ours.
        if (byte == '\n' || byte == '\t')
            shown += ' ';
        else
            shown += std::string("\\x") + hex[byte >> 4] + hex[byte & 0xF];
        said.remove_prefix(1);
    }
    return shown;
}

Connection::~Connection()
{
    close();
}

bool Connection::open(const std::string& path, bool create)
{
    return openWith(path, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0));
}

bool Connection::openReadOnly(const std::string& path)
{
    return openWith(path, SQLITE_OPEN_READONLY);
}

bool Connection::openWith(const std::string& path, int flags)
{
    close();
    // A relative name is always a file of the working directory: "./" keeps
    // a name such as "file:..." from being read as a URI.
    const std::string name = path.empty() || path[0] == '/' ? path : "./" + path;
    if (sqlite3_open_v2(name.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        close();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

void Connection::close()
{
    if (m_db) {
        // An unfinished transaction is rolled back by the close.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool Connection::exec(const char* sql)
{
    return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Connection::rollback()
{
    if (!m_db || sqlite3_get_autocommit(m_db))
        return true;
    if (exec("ROLLBACK") || sqlite3_get_autocommit(m_db))
        return true;
    close();
    return false;
}

std::string Connection::errorMessage() const
{
    return m_db ? sqlite::errorMessage(m_db) : "no database";
}

Statement::Statement(sqlite3* db, std::string_view sql)
{
    if (db && sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                 SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)),
      m_bindError(std::exchange(other.m_bindError, SQLITE_OK))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_bindError = std::exchange(other.m_bindError, SQLITE_OK);
    }
    return *this;
}

bool Statement::reset()
{
    m_bindError = SQLITE_OK;
    if (!m_stmt)
        return false;
    const bool ok = sqlite3_reset(m_stmt) == SQLITE_OK;
    sqlite3_clear_bindings(m_stmt);
    return ok;
}

void Statement::noteBind(int rc)
{
    if (rc != SQLITE_OK && m_bindError == SQLITE_OK)
        m_bindError = rc;
}

void Statement::bindInt(int index, long long value)
{
    noteBind(m_stmt ? sqlite3_bind_int64(m_stmt, index, value) : SQLITE_MISUSE);
}

void Statement::bindBytes(int index, std::string_view bytes)
{
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        noteBind(SQLITE_TOOBIG);
        return;
    }
    // A non-null pointer keeps an empty text an empty BLOB rather than NULL.
    static const char empty = 0;
    noteBind(m_stmt ? sqlite3_bind_blob(m_stmt, index, bytes.empty() ? &empty : bytes.data(),
                                        static_cast<int>(bytes.size()), SQLITE_STATIC)
                    : SQLITE_MISUSE);
}

int Statement::step()
{
    // A value that could not be bound would leave the old one, or NULL, in
    // its place: the statement does not run.
    if (m_bindError != SQLITE_OK)
        return m_bindError;
    return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE;
}

bool Statement::run()
{
    int rc = step();
    while (rc == SQLITE_ROW)
        rc = step();
    const bool ok = rc == SQLITE_DONE;
    m_bindError = SQLITE_OK;
    sqlite3_reset(m_stmt);
    return ok;
}

int Statement::columnType(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

long long Statement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

std::string_view Statement::columnBytes(int column, int& type) const
{
    // The value is "unprotected", which only matters to a connection shared
    // between threads: ours are used by one thread at a time.
    sqlite3_value* value = sqlite3_column_value(m_stmt, column);
    type = sqlite3_value_type(value);
    const void* data = sqlite3_value_blob(value);
    const int size = sqlite3_value_bytes(value);
    return data ? std::string_view(static_cast<const char*>(data), size) : std::string_view();
}

std::string_view Statement::columnBytes(int column) const
{
    const void* data = sqlite3_column_blob(m_stmt, column);
    const int size = sqlite3_column_bytes(m_stmt, column);
    return data ? std::string_view(static_cast<const char*>(data), size) : std::string_view();
}

Transaction::Transaction(Connection& db) : m_db(db)
{
    m_active = m_db.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (m_active)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    if (m_db.exec("COMMIT"))
        return true;
    m_db.rollback();
    return false;
}

} // namespace sqlite
