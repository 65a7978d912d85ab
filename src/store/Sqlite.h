#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

// Small non-copyable owners of SQLite handles.
namespace sqlite {

// SQLite's message for the last error on `db`, as plainText() leaves it.
std::string errorMessage(sqlite3* db);

// A text from SQLite fit to show: a damaged file puts its own bytes into
// SQLite's words (a name in "malformed database schema (NAME)"). A name in
// brackets at the end is kept only when it is plain ASCII; a line break or
// tab becomes a space, and any other control byte or byte that is not part of
// valid UTF-8 is shown as \xNN.
std::string plainText(std::string_view said);

class Connection
{
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // `create` allows a new file to be made; otherwise only an existing one opens.
    bool open(const std::string& path, bool create);
    // Opens an existing file for reading only: nothing done through this
    // connection changes the file, not even the rollback of a journal.
    bool openReadOnly(const std::string& path);
    void close();
    bool exec(const char* sql);
    // Ends the open transaction, if any. When SQLite can't roll it back, the
    // connection is closed, which rolls it back: it must never stay open for
    // later writes to join. False when the connection had to be closed.
    bool rollback();
    sqlite3* handle() const { return m_db; }
    std::string errorMessage() const;

private:
    bool openWith(const std::string& path, int flags);

    sqlite3* m_db = nullptr;
};

class Statement
{
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;

    bool isValid() const { return m_stmt != nullptr; }
    // False when the last run ended in an error (the same error step() gave).
    bool reset();
    void bindInt(int index, long long value);
    // Binds bytes as a BLOB: texts are stored exactly as the bytes they are.
    // The bytes are not copied: they must stay alive until the statement has
    // run and been reset.
    void bindBytes(int index, std::string_view bytes);
    // SQLITE_ROW, SQLITE_DONE or an error code; a bind that failed since the
    // last reset or run is that error, and nothing runs.
    int step();
    // Runs to completion; true when it finished without error.
    bool run();

    int columnType(int column) const;
    long long columnInt(int column) const;
    std::string_view columnBytes(int column) const;
    // The same with the column's type, in fewer calls into SQLite than the
    // two above: for reading many rows.
    std::string_view columnBytes(int column, int& type) const;

private:
    void noteBind(int rc);

    sqlite3_stmt* m_stmt = nullptr;
    int m_bindError = SQLITE_OK;
};

// BEGIN … COMMIT, rolled back when left without commit().
class Transaction
{
public:
    explicit Transaction(Connection& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool commit();

private:
    Connection& m_db;
    bool m_active = false;
};

} // namespace sqlite
