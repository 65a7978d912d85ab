/*
 * Works on the `records` table of a catalogue file through the SQLite C API. Each function that
 * takes a path opens a connection of its own and closes it before returning, so nothing carries
 * over from one call to the next. The readers open the file read-only and step through one SELECT
 * in `pos` order. The writers put their statements between openForWriting and commitAndClose,
 * which makes them one transaction. bareSubstringScan stands apart: it looks only at memory its
 * caller holds.
 */
#include "BareFloors.h"

#include <QStringDecoder>
#include <QTreeWidget>
#include <array>
#include <cstring>
#include <sqlite3.h>
#include <vector>

namespace bench {

namespace {

using Row = std::array<std::string, 6>;

std::string column(sqlite3_stmt* statement, int c)
{
    // The blob is asked for before its size, the order SQLite advises, so that the size belongs to
    // the form the value was fetched in. The copy is needed because SQLite's pointer is good only
    // until the next step or finalize.
    return std::string(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                       static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
}

// `sql` must select at least six columns, which become elements 0 to 5 of each Row.
std::vector<Row> readRows(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    std::vector<Row> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        Row row;
        for (int c = 0; c < 6; ++c)
            row[c] = column(statement, c);
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
}

// Expects a statement prepared from updateRow: parameters 1 to 6 take the fields and 7 the `pos`
// of the record to overwrite. SQLITE_STATIC makes SQLite read the strings in place, so `row` has
// to stay unchanged until the step is done.
void writeRow(sqlite3_stmt* statement, const Row& row, long long key)
{
    for (int c = 0; c < 6; ++c)
        sqlite3_bind_blob(statement, c + 1, row[c].data(), static_cast<int>(row[c].size()),
                          SQLITE_STATIC);
    sqlite3_bind_int64(statement, 7, key);
    sqlite3_step(statement);
    // Without the reset the statement could not take new bindings for the next row.
    sqlite3_reset(statement);
}

sqlite3* openForWriting(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = FULL; BEGIN", nullptr, nullptr, nullptr);
    return db;
}

// Finalize every statement on `db` first: sqlite3_close refuses a connection that still has one.
void commitAndClose(sqlite3* db)
{
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

constexpr char updateRow[] =
    "UPDATE records SET f1 = ?, f2 = ?, f3 = ?, f4 = ?, f5 = ?, f6 = ? WHERE pos = ?";

} // namespace

std::size_t bareReadOfAllFields(const std::string& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2, f3, f4, f5, f6 FROM records ORDER BY pos", -1,
                       &statement, nullptr);
    std::size_t bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < 6; ++c) {
            // The blob is asked for so that SQLite hands the value over.
            static_cast<void>(sqlite3_column_blob(statement, c));
            bytes += static_cast<std::size_t>(sqlite3_column_bytes(statement, c));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
}

// Counts hits that do not overlap, as the search goes on behind each one: "aa" is found twice in
// "aaaa", at 0 and 2. `word` must not be empty, since an empty match would leave `at` where it is.
std::size_t bareSubstringScan(std::string_view text, std::string_view word)
{
    std::size_t found = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    while (const void* hit =
               memmem(at, static_cast<std::size_t>(end - at), word.data(), word.size())) {
        ++found;
        at = static_cast<const char*>(hit) + word.size();
    }
    return found;
}

long long bareScanOfNames(const std::string& path, bool recordsTable)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // NOT INDEXED keeps SQLite from answering out of an index on the shown fields, so the records
    // themselves are read.
    sqlite3_prepare_v2(db,
                       recordsTable ? "SELECT f1, f2 FROM records NOT INDEXED ORDER BY pos"
                                    : "SELECT f1, f2 FROM records ORDER BY pos",
                       -1, &statement, nullptr);
    long long bytes = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < 2; ++c) {
            const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(statement, c));
            const int size = sqlite3_column_bytes(statement, c);
            // Adding the first byte makes the scan touch the value's memory and not just learn its
            // size. A three-byte value starting with 0x41 adds 3 + 65 = 68. An empty value has no
            // first byte to read, hence the test.
            bytes += size + (size > 0 ? data[0] : 0);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return bytes;
}

void fillBareTree(QTreeWidget& tree, const std::string& path)
{
    tree.clear();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT f1, f2 FROM records ORDER BY pos", -1, &statement, nullptr);
    QStringDecoder decoder("GB18030");
    QByteArray lastCategory;
    QTreeWidgetItem* category = nullptr;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QByteArray field1(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                                sqlite3_column_bytes(statement, 0));
        const QByteArray field2(static_cast<const char*>(sqlite3_column_blob(statement, 1)),
                                sqlite3_column_bytes(statement, 1));
        // A category item stands for a run of equal neighbours, compared as undecoded bytes: A, A,
        // B, A gives three items. The null test covers a first record with an empty category,
        // which would equal the still empty lastCategory and leave its name without a parent.
        if (!category || field1 != lastCategory) {
            if (category)
                category->setExpanded(true);
            category = new QTreeWidgetItem(&tree, {decoder.decode(field1)});
            lastCategory = field1;
        }
        // A record without a name still gives its category an item, but adds nothing beneath it.
        if (!field2.isEmpty())
            new QTreeWidgetItem(category, {decoder.decode(field2)});
    }
    // The loop expands a category only when the next one begins, so the last is left to do here.
    if (category)
        category->setExpanded(true);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

bool bareInsertOneRow(const std::string& path)
{
    sqlite3* db = openForWriting(path);
    const Row row{"分类", "名称", "原料", "制作", "服法", "功效"};
    sqlite3_stmt* statement = nullptr;
    // The new key lies 1024 below the smallest: with a minimum of 1024 it is 0. In an empty table
    // min() is NULL, which ifnull turns into 0, and the aggregate still yields one row, so a
    // record is inserted at -1024.
    sqlite3_prepare_v2(db,
                       "INSERT INTO records(pos, deleted, f1, f2, f3, f4, f5, f6)"
                       " SELECT ifnull(min(pos), 0) - 1024, 0, ?, ?, ?, ?, ?, ? FROM records",
                       -1, &statement, nullptr);
    for (int c = 0; c < 6; ++c)
        sqlite3_bind_blob(statement, c + 1, row[c].data(), static_cast<int>(row[c].size()),
                          SQLITE_STATIC);
    const bool written = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    commitAndClose(db);
    return written;
}

// Needs at least two records, as both rows and both keys are indexed directly. Only f1 to f6
// change places; each `pos` stays with its record.
void bareExchangeFirstTwo(const std::string& path)
{
    sqlite3* db = openForWriting(path);
    const std::vector<Row> rows =
        readRows(db, "SELECT f1, f2, f3, f4, f5, f6 FROM records ORDER BY pos LIMIT 2");
    std::vector<long long> keys;
    sqlite3_stmt* select = nullptr;
    // Same order and limit as the query for the rows, so keys[i] belongs to rows[i]. Both lists
    // are complete before the first update overwrites anything.
    sqlite3_prepare_v2(db, "SELECT pos FROM records ORDER BY pos LIMIT 2", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW)
        keys.push_back(sqlite3_column_int64(select, 0));
    sqlite3_finalize(select);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, updateRow, -1, &update, nullptr);
    writeRow(update, rows[1], keys[0]);
    writeRow(update, rows[0], keys[1]);
    sqlite3_finalize(update);
    commitAndClose(db);
}

void bareDeleteFirst(const std::string& path)
{
    sqlite3* db = openForWriting(path);
    // In an empty table min() is NULL, which equals no `pos`, so nothing is deleted.
    sqlite3_exec(db, "DELETE FROM records WHERE pos = (SELECT min(pos) FROM records)", nullptr,
                 nullptr, nullptr);
    commitAndClose(db);
}

} // namespace bench
