#include "CatalogueCheck.h"

#include "Catalogues.h"
#include "Damage.h"
#include "DataTool.h"
#include "RecordStore.h"
#include "Sqlite.h"
#include "Text.h"

#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace datatool {

namespace {

using ReadOnlyDatabase = std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)>;

ReadOnlyDatabase openReadOnly(const std::string& path)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    ReadOnlyDatabase db(handle, &sqlite3_close_v2);
    if (rc != SQLITE_OK)
        db.reset();
    return db;
}

std::string lastError(sqlite3* db)
{
    return sqlite3_errmsg(db);
}

void checkIntegrity(sqlite3* db, std::vector<std::string>& faults)
{
    sqlite::Statement statement(db, "PRAGMA integrity_check");
    if (!statement.isValid()) {
        faults.push_back("not readable as an SQLite database: " + lastError(db));
        return;
    }
    int rc = SQLITE_OK;
    while ((rc = statement.step()) == SQLITE_ROW) {
        const std::string_view result = statement.columnBytes(0);
        if (result != "ok")
            faults.push_back("integrity check: " + std::string(result));
    }
    if (rc != SQLITE_DONE)
        faults.push_back("integrity check could not run: " + lastError(db));
}

const char* valueKind(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real number";
    default:
        return "NULL";
    }
}

// Returns the number of records read.
// The number of fields the file defines; -1 when it has no field table.
long long fieldCount(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    long long count = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM fields", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return count;
}

long long userVersion(sqlite3* db)
{
    sqlite::Statement statement(db, "PRAGMA user_version");
    return statement.step() == SQLITE_ROW ? statement.columnInt(0) : -1;
}

// Files of the older format number their records 1 .. N by the key `recno`;
// the current one keys them in order by sparse `pos`.
enum class Format
{
    Older,
    Current,
};

int checkRecords(sqlite3* db, const std::vector<FieldDef>& fields, Format format,
                 std::vector<std::string>& faults)
{
    const char* key = format == Format::Older ? "recno" : "pos";
    std::string sql = std::string("SELECT ") + key;
    for (std::size_t n = 1; n <= fields.size(); ++n)
        sql += ", f" + std::to_string(n);
    sql += std::string(" FROM records ORDER BY ") + key;
    sqlite::Statement records(db, sql);
    if (!records.isValid()) {
        faults.push_back("the records cannot be read: " + lastError(db));
        return 0;
    }

    int count = 0;
    long long expected = 1;
    int rc = SQLITE_OK;
    while ((rc = records.step()) == SQLITE_ROW) {
        ++count;
        // An older file's records are named by their numbers, out of sequence or not.
        const long long number = format == Format::Older ? records.columnInt(0) : count;
        const std::string record = "record " + std::to_string(number);
        if (format == Format::Older) {
            if (number != expected)
                faults.push_back(record + ": number out of sequence, " + std::to_string(expected) +
                                 " expected");
            expected = number + 1;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            const std::string where = record + ", field " + std::to_string(column) + " (" +
                                      text::gbkToUtf8(fields[i].name) + ")";
            const int type = records.columnType(column);
            if (type != SQLITE_BLOB && type != SQLITE_TEXT) {
                faults.push_back(where + ": " + valueKind(type) + " where text belongs");
                continue;
            }
            const std::string_view value = records.columnBytes(column);
            if (!fields[i].fits(value))
                faults.push_back(where + ": " + std::to_string(value.size()) +
                                 " bytes, more than its maximum of " +
                                 std::to_string(fields[i].maxLength));
            // The same rule as import and export: GB18030 as the standard defines it.
            if (!text::isValidGbk(value))
                faults.push_back(where + ": not GBK text");
        }
    }
    if (rc != SQLITE_DONE)
        faults.push_back("reading the records failed: " + lastError(db));
    return count;
}

// The check reads and never writes, so a journal beside the file is neither
// played back nor read past: what the file holds is not yet what it will hold.
std::vector<std::string> journalFaults(const std::string& path)
{
    switch (store::journalBeside(path)) {
    case store::Journal::Stale:
        return {"the journal " + path +
                "-journal belongs to another file; opening the "
                "catalogue would write that file's pages into it"};
    case store::Journal::Pending:
        return {"an unfinished change waits in " + path +
                "-journal; the next program to open the catalogue rolls it back"};
    case store::Journal::None:
        break;
    }
    return {};
}

} // namespace

int checkCatalogue(const std::string& alias, std::ostream& out, std::ostream& err)
{
    const std::string path = databaseFile(alias);
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        err << "vandrel-db: " << path << ": no such file\n";
        return exitDataError;
    }

    std::vector<std::string> faults = journalFaults(path);
    int count = 0;
    ReadOnlyDatabase db(nullptr, &sqlite3_close_v2);
    if (faults.empty()) {
        db = openReadOnly(path);
        if (!db)
            faults.push_back("cannot be opened");
        else
            checkIntegrity(db.get(), faults);
    }
    // The later checks read through structures that are only sound when this
    // much holds. Opening an older file would bring it up to date, which a
    // check must not do: it is walked by its numbers instead.
    const bool older = faults.empty() && userVersion(db.get()) == 1;
    if (older) {
        const std::vector<FieldDef> fields = catalogues::schemaFor(alias);
        if (fieldCount(db.get()) == static_cast<long long>(fields.size()))
            count = checkRecords(db.get(), fields, Format::Older, faults);
        else
            faults.push_back("not a catalogue: its fields are not those of " + alias);
    } else if (faults.empty()) {
        RecordStore store;
        if (store.open(alias)) {
            count = checkRecords(db.get(), store.fields(), Format::Current, faults);
        } else {
            faults.push_back("not a catalogue: " + describeProblem(store.fileProblem()));
            // Refused for its records (their order, say): the walk says where.
            const std::vector<FieldDef> fields = catalogues::schemaFor(alias);
            if (fieldCount(db.get()) == static_cast<long long>(fields.size()))
                checkRecords(db.get(), fields, Format::Current, faults);
        }
    }

    for (const std::string& fault : faults)
        out << path << ": " << fault << '\n';
    if (!faults.empty()) {
        out << faults.size() << (faults.size() == 1 ? " fault\n" : " faults\n");
        return exitDataError;
    }
    out << "ok: " << count << " records";
    if (older)
        out << ", in the older file format; the program brings it up to date when it opens it";
    out << '\n';
    return exitOk;
}

} // namespace datatool
