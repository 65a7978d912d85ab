#include "FileCheck.h"

#include "Catalogues.h"
#include "Database.h"
#include "FileFormat.h"
#include "Sqlite.h"
#include "Text.h"

#include <memory>
#include <sqlite3.h>

namespace store {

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

CheckFault fault(CheckFault::Kind kind, std::string detail = {})
{
    CheckFault made;
    made.kind = kind;
    made.detail = std::move(detail);
    return made;
}

CheckFault notCatalogue(const Problem& problem)
{
    CheckFault refused = fault(CheckFault::Kind::NotCatalogue);
    refused.problem = problem;
    return refused;
}

void checkIntegrity(sqlite3* db, std::vector<CheckFault>& faults)
{
    sqlite::Statement statement(db, "PRAGMA integrity_check");
    if (!statement.isValid()) {
        faults.push_back(fault(CheckFault::Kind::NotSqlite, sqlite::errorMessage(db)));
        return;
    }
    int rc = SQLITE_OK;
    bool damageFound = false;
    while ((rc = statement.step()) == SQLITE_ROW) {
        const std::string_view result = statement.columnBytes(0);
        if (result != "ok") {
            faults.push_back(fault(CheckFault::Kind::Integrity, sqlite::plainText(result)));
            damageFound = true;
        }
    }
    // A check that breaks off on the damage it has just reported has run far
    // enough: saying it could not run would contradict what it found.
    if (rc != SQLITE_DONE && !damageFound)
        faults.push_back(fault(CheckFault::Kind::IntegrityNotRun, sqlite::errorMessage(db)));
}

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

// Reads the records straight from SQLite rather than through the store,
// which stops at the first damage it meets: every fault is found. Returns the
// number of records read.
int checkRecords(sqlite3* db, const std::vector<FieldDef>& fields, Format format,
                 std::vector<CheckFault>& faults)
{
    const char* key = format == Format::Older ? "recno" : "pos";
    std::string sql = std::string("SELECT ") + key;
    for (std::size_t n = 1; n <= fields.size(); ++n)
        sql += ", f" + std::to_string(n);
    sql += std::string(" FROM records ORDER BY ") + key;
    sqlite::Statement records(db, sql);
    if (!records.isValid()) {
        faults.push_back(fault(CheckFault::Kind::RecordsUnreadable, sqlite::errorMessage(db)));
        return 0;
    }

    int count = 0;
    long long expected = 1;
    int rc = SQLITE_OK;
    while ((rc = records.step()) == SQLITE_ROW) {
        ++count;
        // An older file's records are named by their numbers, out of sequence or not.
        const long long number = format == Format::Older ? records.columnInt(0) : count;
        if (format == Format::Older) {
            if (number != expected) {
                CheckFault found = fault(CheckFault::Kind::OutOfSequence);
                found.record = number;
                found.expected = expected;
                faults.push_back(found);
            }
            expected = number + 1;
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            CheckFault found;
            found.record = number;
            found.field = column;
            found.fieldName = fields[i].name;
            const int type = records.columnType(column);
            if (type != SQLITE_BLOB && type != SQLITE_TEXT) {
                found.kind = CheckFault::Kind::NotText;
                found.valueType = type;
                faults.push_back(found);
                continue;
            }
            const std::string_view value = records.columnBytes(column);
            if (!fields[i].fits(value)) {
                found.kind = CheckFault::Kind::TooLong;
                found.bytes = value.size();
                found.maxLength = fields[i].maxLength;
                faults.push_back(found);
            }
            // The same rule as import and export: GB18030 as the standard defines it.
            if (!text::isValidGbk(value)) {
                found.kind = CheckFault::Kind::NotGbk;
                faults.push_back(found);
            }
        }
    }
    if (rc != SQLITE_DONE)
        faults.push_back(fault(CheckFault::Kind::ReadingFailed, sqlite::errorMessage(db)));
    return count;
}

} // namespace

CheckResult checkCatalogueFile(const std::string& path, const std::string& alias)
{
    CheckResult result;
    std::vector<CheckFault>& faults = result.faults;
    // The check reads and never writes, so a journal beside the file is
    // neither played back nor read past: what the file holds is not yet what
    // it will hold.
    switch (journalBeside(path)) {
    case Journal::Stale:
        faults.push_back(fault(CheckFault::Kind::StaleJournal));
        break;
    case Journal::Pending:
        faults.push_back(fault(CheckFault::Kind::PendingJournal));
        break;
    case Journal::None:
        break;
    }

    ReadOnlyDatabase db(nullptr, &sqlite3_close_v2);
    if (faults.empty()) {
        db = openReadOnly(path);
        if (!db)
            faults.push_back(fault(CheckFault::Kind::CannotOpen));
        else
            checkIntegrity(db.get(), faults);
    }
    // The later checks read through structures that are only sound when this
    // much holds. Opening an older file would bring it up to date, which a
    // check must not do: it is walked by its numbers instead.
    result.older = faults.empty() && userVersion(db.get()) == fileformat::olderVersion;
    if (result.older) {
        // The store would refuse the same field table before the upgrade.
        std::vector<FieldDef> fields;
        Problem problem;
        if (!fileformat::readFields(db.get(), fields))
            problem.fault = Fault::Foreign;
        else
            problem = fileformat::checkFields(alias, fields);
        if (problem.fault == Fault::None)
            result.records = checkRecords(db.get(), fields, Format::Older, faults);
        else
            faults.push_back(notCatalogue(problem));
    } else if (faults.empty()) {
        Problem problem;
        if (const std::shared_ptr<Database> opened = Database::openFile(alias, path, problem)) {
            result.records = checkRecords(db.get(), opened->fields(), Format::Current, faults);
        } else {
            faults.push_back(notCatalogue(problem));
            // Refused for its records (their order, say): the walk says where.
            const std::vector<FieldDef> fields = catalogues::schemaFor(alias);
            if (fieldCount(db.get()) == static_cast<long long>(fields.size()))
                checkRecords(db.get(), fields, Format::Current, faults);
        }
    }
    return result;
}

std::string describe(const CheckFault& fault)
{
    using Kind = CheckFault::Kind;
    const std::string detail = fault.detail.empty() ? "" : "（" + fault.detail + "）";
    const std::string where = "第 " + std::to_string(fault.record) + " 条记录的第 " +
                              std::to_string(fault.field) + " 个字段";
    switch (fault.kind) {
    case Kind::StaleJournal:
        return "旁边的日志文件属于另一个文件";
    case Kind::PendingJournal:
        return "旁边有一次未完成的修改留下的日志文件";
    case Kind::CannotOpen:
        return "无法打开文件";
    case Kind::NotSqlite:
        return "不是可以读取的数据库文件" + detail;
    case Kind::Integrity:
        return "完整性检查发现损坏" + detail;
    case Kind::IntegrityNotRun:
        return "无法进行完整性检查" + detail;
    case Kind::NotCatalogue:
        return "不是完好的数据库：" + store::describe(fault.problem);
    case Kind::RecordsUnreadable:
        return "记录无法读出" + detail;
    case Kind::ReadingFailed:
        return "读取记录时出错" + detail;
    case Kind::OutOfSequence:
        return "第 " + std::to_string(fault.record) + " 条记录的编号不连续（应为 " +
               std::to_string(fault.expected) + "）";
    case Kind::NotText:
        return where + "不是文本";
    case Kind::TooLong:
        return where + "长 " + std::to_string(fault.bytes) + " 个字节，超过了 " +
               std::to_string(fault.maxLength) + " 个字节";
    case Kind::NotGbk:
        return where + "不是有效的GBK文本";
    }
    return {};
}

} // namespace store
