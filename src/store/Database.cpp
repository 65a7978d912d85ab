#include "Database.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// Marks our files among other SQLite files ("VAND").
constexpr int applicationId = 0x56414E44;
constexpr int formatVersion = 1;
constexpr int firstFieldColumn = 2; // recno, deleted, f1 ...

std::string fieldColumn(int n)
{
    return "f" + std::to_string(n);
}

std::string fieldColumns(int count)
{
    std::string columns;
    for (int n = 1; n <= count; ++n)
        columns += ", " + fieldColumn(n);
    return columns;
}

int queryInt(sqlite3* db, const char* sql, bool* ok = nullptr)
{
    sqlite::Statement statement(db, sql);
    const bool row = statement.step() == SQLITE_ROW;
    if (ok)
        *ok = row;
    return row ? static_cast<int>(statement.columnInt(0)) : 0;
}

// A file whose header promises more pages than it holds has been cut short.
bool isTruncated(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[100] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return true;
    long long pageSize = (header[16] << 8) | header[17];
    if (pageSize == 1)
        pageSize = 65536;
    const long long pages = (static_cast<long long>(header[28]) << 24) | (header[29] << 16) |
                            (header[30] << 8) | header[31];
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error || pages * pageSize > static_cast<long long>(size);
}

} // namespace

bool Database::createFile(const std::string& path, const std::vector<FieldDef>& fields,
                          std::string& why)
{
    std::error_code error;
    if (fields.empty() || std::filesystem::exists(path, error) || error) {
        why = error ? error.message() : "文件已存在";
        return false;
    }
    for (const FieldDef& field : fields) {
        if (field.kind != FieldKind::Text && field.kind != FieldKind::Memo)
            return false;
    }
    if (faultCountdown > 0 && --faultCountdown == 0) {
        why = "写入失败（测试故障）";
        return false;
    }
    // Build the file under a temporary name so that no half-made catalogue is
    // ever seen under the real one; the name is unique to this process and
    // call, so that two programs creating the same file at once never share,
    // delete or link each other's half-made file.
    static int calls = 0;
    const std::string temporary =
        path + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(++calls);
    std::filesystem::remove(temporary, error);
    bool ok = false;
    why = "无法建立文件";
    {
        sqlite::Connection db;
        if (db.open(temporary, true)) {
            const std::string schema =
                "PRAGMA application_id = " + std::to_string(applicationId) +
                "; PRAGMA user_version = " + std::to_string(formatVersion) +
                "; CREATE TABLE fields(num INTEGER PRIMARY KEY, name BLOB NOT NULL,"
                " kind INTEGER NOT NULL, max_length INTEGER NOT NULL);"
                " CREATE TABLE records(recno INTEGER PRIMARY KEY, deleted INTEGER NOT NULL"
                " DEFAULT 0" +
                fieldColumns(static_cast<int>(fields.size())) + ");";
            // Larger pages make the long rewrites of an insertion cheaper.
            ok = db.exec("PRAGMA page_size = 16384; PRAGMA journal_mode = DELETE") &&
                 db.exec(schema.c_str());
            sqlite::Transaction transaction(db);
            sqlite::Statement insert(db.handle(), "INSERT INTO fields VALUES(?, ?, ?, ?)");
            for (std::size_t i = 0; ok && i < fields.size(); ++i) {
                insert.bindInt(1, static_cast<long long>(i + 1));
                insert.bindBytes(2, fields[i].name);
                insert.bindInt(3, static_cast<int>(fields[i].kind));
                insert.bindInt(4, fields[i].maxLength);
                ok = insert.run();
            }
            ok = ok && transaction.commit();
            if (!ok)
                why = db.errorMessage();
        }
    }
    // A link fails when the target exists, so a file made meanwhile is kept.
    if (ok) {
        std::filesystem::create_hard_link(temporary, path, error);
        ok = !error;
        if (error)
            why = error.message();
    }
    std::filesystem::remove(temporary, error);
    return ok;
}

std::shared_ptr<Database> Database::openFile(const std::string& alias, const std::string& path,
                                             store::Problem& why)
{
    using store::Fault;
    why = {};
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        why.fault = Fault::Missing;
        return nullptr;
    }
    if (store::journalBeside(path) == store::Journal::Stale) {
        why.fault = Fault::StaleJournal;
        return nullptr;
    }
    std::shared_ptr<Database> db(new Database);
    db->m_alias = alias;
    if (!db->m_db.open(path, false)) {
        why = {Fault::CannotOpen, 0, 0, db->m_db.errorMessage()};
        return nullptr;
    }
    if (!db->prepare()) {
        const int code = sqlite3_errcode(db->m_db.handle());
        if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
            why.fault = Fault::InUse;
        else if (db->m_countProblem.fault != Fault::None)
            why = db->m_countProblem;
        else
            why = {Fault::Foreign, 0, 0,
                   code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE
                       ? std::string()
                       : db->m_db.errorMessage()};
        return nullptr;
    }
    return db;
}

bool Database::prepare()
{
    sqlite3* handle = m_db.handle();
    sqlite3_busy_timeout(handle, 2000);
    bool ok = false;
    // The first read also rolls back what a killed process left unfinished.
    if (queryInt(handle, "PRAGMA application_id", &ok) != applicationId || !ok)
        return false;
    if (queryInt(handle, "PRAGMA user_version") != formatVersion)
        return false;
    if (isTruncated(sqlite3_db_filename(handle, "main")))
        return false;
    // Reads go through a small page cache: a scan of a large file then costs
    // no more memory than the pages it needs at once. Writes get a large one.
    if (!m_db.exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL;"
                   " PRAGMA cache_size = -2048"))
        return false;

    sqlite::Statement fields(handle, "SELECT num, name, kind, max_length FROM fields ORDER BY num");
    if (!fields.isValid())
        return false;
    int rc = SQLITE_OK;
    while ((rc = fields.step()) == SQLITE_ROW) {
        const int kind = static_cast<int>(fields.columnInt(2));
        if (fields.columnInt(0) != static_cast<long long>(m_fields.size()) + 1 ||
            (kind != static_cast<int>(FieldKind::Text) && kind != static_cast<int>(FieldKind::Memo)))
            return false;
        m_fields.push_back({std::string(fields.columnBytes(1)), static_cast<FieldKind>(kind),
                            static_cast<int>(fields.columnInt(3))});
    }
    if (rc != SQLITE_DONE || m_fields.empty())
        return false;

    const int fieldCount = static_cast<int>(m_fields.size());
    const std::string columns = fieldColumns(fieldCount);
    m_cursor = sqlite::Statement(
        handle, "SELECT recno, deleted" + columns + " FROM records WHERE recno >= ? ORDER BY recno");
    std::string placeholders;
    for (int n = 0; n < fieldCount; ++n)
        placeholders += ", ?";
    m_insert = sqlite::Statement(handle, "INSERT INTO records(recno, deleted" + columns +
                                             ") VALUES(?, 0" + placeholders + ")");
    m_markDeleted = sqlite::Statement(handle, "UPDATE records SET deleted = 1 WHERE recno = ?");
    m_update.resize(fieldCount + 1);
    for (int k = 1; k <= fieldCount; ++k) {
        std::string assignments;
        for (int n = 1; n <= k; ++n)
            assignments += (n > 1 ? ", " : "") + fieldColumn(n) + " = ?";
        m_update[k] =
            sqlite::Statement(handle, "UPDATE records SET " + assignments + " WHERE recno = ?");
        if (!m_update[k].isValid())
            return false;
    }
    if (!m_cursor.isValid() || !m_insert.isValid() || !m_markDeleted.isValid() || !reloadCount())
        return false;
    m_position = 1;
    touch();
    return true;
}

bool Database::reloadCount()
{
    // Records are numbered exactly 1 .. N: anything else (a gap, a number
    // beyond the int range, a read that fails) is damage, never a count.
    sqlite::Statement shape(m_db.handle(),
                            "SELECT count(*), ifnull(min(recno), 1), ifnull(max(recno), 0) FROM records");
    m_countProblem = {};
    if (shape.step() != SQLITE_ROW) {
        m_count = 0;
        m_countProblem = {store::Fault::Unreadable, 0, 0, m_db.errorMessage()};
        return failed(store::describe(m_countProblem));
    }
    const long long count = shape.columnInt(0);
    const long long lowest = shape.columnInt(1);
    const long long highest = shape.columnInt(2);
    if (lowest != 1 || highest != count || count > INT_MAX) {
        m_count = 0;
        m_countProblem = {store::Fault::Numbering, count, 0, {}};
        return failed(store::describe(m_countProblem));
    }
    m_count = static_cast<int>(count);
    return true;
}

void Database::setPosition(int n)
{
    m_position = std::clamp(n, 0, m_count + 1);
}

void Database::Block::clear()
{
    bytes.clear();
    spans.clear();
    deleted.clear();
    unused = 0;
}

void Database::Block::add(std::string_view value, bool isText)
{
    spans.push_back({static_cast<std::uint32_t>(bytes.size()),
                     static_cast<std::uint32_t>(value.size()), isText});
    bytes += value;
}

void Database::Block::replace(std::size_t span, std::string_view value)
{
    // The old bytes stay behind until there are as many unused bytes as used
    // ones: then the block is packed, so that repeated rewrites (an insertion
    // rewrites every later record) cost linear time and bounded memory.
    unused += spans[span].length;
    spans[span] = {static_cast<std::uint32_t>(bytes.size()), static_cast<std::uint32_t>(value.size()),
                   true};
    bytes += value;
    if (unused <= bytes.size() / 2)
        return;
    std::string packed;
    packed.reserve(bytes.size() - unused);
    for (Span& each : spans) {
        const std::uint32_t offset = static_cast<std::uint32_t>(packed.size());
        packed.append(bytes, each.offset, each.length);
        each.offset = offset;
    }
    bytes = std::move(packed);
    unused = 0;
}

void Database::dropCache()
{
    m_kept.clear();
    m_windowBlock = -1;
}

bool Database::readBlock(std::size_t blockIndex)
{
    const int fieldCount = static_cast<int>(m_fields.size());
    const int first = static_cast<int>(blockIndex) * blockSize + 1;
    const int wanted = std::min(blockSize, m_count - first + 1);
    if (m_kept.size() <= blockIndex)
        m_kept.resize(blockIndex + 1);
    Block& kept = m_kept[blockIndex];
    const bool keep = kept.records() < wanted;
    if (keep)
        kept.clear();
    m_window.clear();
    m_windowBlock = static_cast<long>(blockIndex);

    m_cursor.bindInt(1, first);
    int rc = SQLITE_OK;
    while (m_window.records() < wanted && (rc = m_cursor.step()) == SQLITE_ROW) {
        if (m_cursor.columnInt(0) != first + m_window.records())
            break;
        const bool deleted = m_cursor.columnInt(1) != 0;
        m_window.deleted.push_back(deleted);
        if (keep)
            kept.deleted.push_back(deleted);
        for (int n = 1; n <= fieldCount; ++n) {
            const int column = firstFieldColumn + n - 1;
            const int type = m_cursor.columnType(column);
            const bool isText = type == SQLITE_BLOB || type == SQLITE_TEXT;
            const std::string_view value = m_cursor.columnBytes(column);
            m_window.add(value, isText);
            if (keep)
                kept.add(isKept(n) ? value : std::string_view(), isText);
        }
    }
    const std::string error = m_db.errorMessage();
    m_cursor.reset();
    if (m_window.records() < wanted) {
        const int missing = first + m_window.records();
        kept.clear();
        m_windowBlock = -1;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            damaged({store::Fault::Gap, missing, 0, {}});
        else
            damaged({store::Fault::Unreadable, missing, 0, error});
        return false;
    }
    return true;
}

Database::Block* Database::blockFor(int n, int& index)
{
    if (m_position < 1 || m_position > m_count || !m_damage.empty())
        return nullptr;
    const auto blockIndex = static_cast<std::size_t>(m_position - 1) / blockSize;
    index = (m_position - 1) % blockSize;
    if (isKept(n) && blockIndex < m_kept.size() && index < m_kept[blockIndex].records())
        return &m_kept[blockIndex];
    if ((m_windowBlock != static_cast<long>(blockIndex) || index >= m_window.records()) &&
        !readBlock(blockIndex))
        return nullptr;
    return index < m_window.records() ? &m_window : nullptr;
}

void Database::damaged(const store::Problem& problem)
{
    if (!m_damage.empty())
        return;
    m_damageProblem = problem;
    m_damage = m_alias + ".edb：" + store::describe(problem);
    store::reportDamage(m_alias, m_damage);
}

bool Database::writable()
{
    return m_damage.empty() || failed(m_damage);
}

std::string_view Database::readField(int n)
{
    const int fieldCount = static_cast<int>(m_fields.size());
    int index = 0;
    const Block* block = n >= 1 && n <= fieldCount ? blockFor(n, index) : nullptr;
    if (!block)
        return {};
    const Span& span = block->spans[static_cast<std::size_t>(index) * fieldCount + n - 1];
    if (!span.isText) {
        damaged({store::Fault::NotText, m_position, n, {}});
        return {};
    }
    return std::string_view(block->bytes).substr(span.offset, span.length);
}

bool Database::scanFields(int fields,
                          const std::function<bool(int, const std::string_view*)>& visit)
{
    if (fields < 1 || fields > static_cast<int>(m_fields.size()) || !m_damage.empty())
        return false;
    if (m_scans.size() <= static_cast<std::size_t>(fields))
        m_scans.resize(fields + 1);
    sqlite::Statement& scan = m_scans[fields];
    if (!scan.isValid()) {
        std::string columns;
        for (int n = 1; n <= fields; ++n)
            columns += ", " + fieldColumn(n);
        scan = sqlite::Statement(m_db.handle(),
                                 "SELECT recno" + columns + " FROM records ORDER BY recno");
    }
    std::vector<std::string_view> values(fields);
    int expected = 1;
    int rc = SQLITE_OK;
    store::Problem problem;
    while (expected <= m_count && problem.fault == store::Fault::None) {
        if ((rc = scan.step()) != SQLITE_ROW) {
            problem = rc == SQLITE_DONE ? store::Problem{store::Fault::Gap, expected, 0, {}}
                                        : store::Problem{store::Fault::Unreadable, expected, 0,
                                                         m_db.errorMessage()};
            break;
        }
        if (scan.columnInt(0) != expected) {
            problem = {store::Fault::Gap, expected, 0, {}};
            break;
        }
        for (int n = 1; n <= fields; ++n) {
            const int type = scan.columnType(n);
            if (type != SQLITE_BLOB && type != SQLITE_TEXT)
                problem = {store::Fault::NotText, expected, n, {}};
            values[n - 1] = scan.columnBytes(n);
        }
        if (problem.fault != store::Fault::None || !visit(expected, values.data()))
            break;
        ++expected;
    }
    scan.reset();
    if (problem.fault == store::Fault::None)
        return true;
    damaged(problem);
    return false;
}

bool Database::isDeleted()
{
    int index = 0;
    const Block* block = blockFor(1, index);
    return block && block->deleted[index];
}

bool Database::fits(const std::vector<std::string>& values)
{
    if (values.size() > m_fields.size())
        return failed("字段数多于数据库的字段");
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!m_fields[i].fits(values[i]))
            return failed("第 " + std::to_string(i + 1) + " 个字段超过 " +
                          std::to_string(m_fields[i].maxLength) + " 个字节");
    }
    return true;
}

int Database::faultCountdown = 0;

bool Database::faultDue()
{
    if (faultCountdown <= 0 || --faultCountdown > 0)
        return false;
    failed("写入失败（测试故障）");
    return true;
}

void Database::touch()
{
    static std::uint64_t generations = 0;
    m_generation = ++generations;
}

bool Database::failed(const std::string& why)
{
    m_lastError = why;
    return false;
}

bool Database::append(const std::vector<std::string>& values)
{
    if (!writable() || !fits(values) || faultDue())
        return false;
    // The block that receives the record is read again when next visited.
    m_insert.bindInt(1, m_count + 1);
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_insert.bindBytes(static_cast<int>(i) + 2,
                           i < values.size() ? std::string_view(values[i]) : std::string_view());
    if (!m_insert.run())
        return failed(m_db.errorMessage());
    touch();
    ++m_count;
    m_position = m_count;
    return true;
}

bool Database::modify(const std::vector<std::string>& values)
{
    if (values.empty() || m_position < 1 || m_position > m_count)
        return failed("没有当前记录");
    if (!writable() || !fits(values) || faultDue())
        return false;
    sqlite::Statement& update = m_update[values.size()];
    for (std::size_t i = 0; i < values.size(); ++i)
        update.bindBytes(static_cast<int>(i) + 1, values[i]);
    update.bindInt(static_cast<int>(values.size()) + 1, m_position);
    if (!update.run()) {
        dropCache();
        return failed(m_db.errorMessage());
    }
    touch();
    // Keep a buffered copy current rather than reading the block again: an
    // insertion rewrites every record from the end backwards.
    const auto blockIndex = static_cast<std::size_t>(m_position - 1) / blockSize;
    const auto first = static_cast<std::size_t>((m_position - 1) % blockSize) * m_fields.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (blockIndex < m_kept.size() && first < m_kept[blockIndex].spans.size() &&
            isKept(static_cast<int>(i) + 1))
            m_kept[blockIndex].replace(first + i, values[i]);
        if (m_windowBlock == static_cast<long>(blockIndex) && first < m_window.spans.size())
            m_window.replace(first + i, values[i]);
    }
    return true;
}

bool Database::markDeleted()
{
    if (m_position < 1 || m_position > m_count)
        return failed("没有当前记录");
    if (!writable() || faultDue())
        return false;
    m_markDeleted.bindInt(1, m_position);
    if (!m_markDeleted.run()) {
        dropCache();
        return failed(m_db.errorMessage());
    }
    touch();
    const auto blockIndex = static_cast<std::size_t>(m_position - 1) / blockSize;
    const auto index = static_cast<std::size_t>((m_position - 1) % blockSize);
    if (blockIndex < m_kept.size() && index < m_kept[blockIndex].deleted.size())
        m_kept[blockIndex].deleted[index] = true;
    if (m_windowBlock == static_cast<long>(blockIndex) && index < m_window.deleted.size())
        m_window.deleted[index] = true;
    return true;
}

bool Database::pack()
{
    dropCache();
    touch();
    if (!writable() || faultDue() || !beginUnit())
        return false;
    std::vector<long long> dropped;
    sqlite::Statement marked(m_db.handle(),
                             "SELECT recno FROM records WHERE deleted <> 0 ORDER BY recno");
    int rc = SQLITE_OK;
    while ((rc = marked.step()) == SQLITE_ROW)
        dropped.push_back(marked.columnInt(0));
    bool ok = marked.reset() && rc == SQLITE_DONE && m_db.exec("DELETE FROM records WHERE deleted <> 0");
    // The records between two dropped ones move down by the number dropped
    // before them, one stretch per statement. SQLite walks a stretch in
    // ascending order, so each record moves into a number that is free by
    // then; should it ever refuse, the records are renumbered one by one.
    sqlite::Statement shift(m_db.handle(),
                            "UPDATE records SET recno = recno - ? WHERE recno > ? AND recno < ?");
    bool shifted = ok;
    for (std::size_t i = 0; shifted && i < dropped.size(); ++i) {
        const long long end = i + 1 < dropped.size() ? dropped[i + 1] : LLONG_MAX;
        if (end == dropped[i] + 1)
            continue;
        shift.bindInt(1, static_cast<long long>(i) + 1);
        shift.bindInt(2, dropped[i]);
        shift.bindInt(3, end);
        shifted = shift.run();
    }
    if (ok && !shifted)
        ok = renumberOneByOne();
    if (!ok)
        failed(m_db.errorMessage());
    ok = endUnit(ok) && ok;
    if (!reloadCount())
        damaged(m_countProblem);
    m_position = 1;
    return ok;
}

bool Database::renumberOneByOne()
{
    // Ascending, every record moves down into a number that is free by then.
    sqlite::Statement remaining(m_db.handle(), "SELECT recno FROM records ORDER BY recno");
    std::vector<long long> numbers;
    int rc = SQLITE_OK;
    while ((rc = remaining.step()) == SQLITE_ROW)
        numbers.push_back(remaining.columnInt(0));
    bool ok = remaining.reset() && rc == SQLITE_DONE;
    sqlite::Statement renumber(m_db.handle(), "UPDATE records SET recno = ? WHERE recno = ?");
    for (std::size_t i = 0; ok && i < numbers.size(); ++i) {
        const long long wanted = static_cast<long long>(i) + 1;
        if (numbers[i] == wanted)
            continue;
        renumber.bindInt(1, wanted);
        renumber.bindInt(2, numbers[i]);
        ok = renumber.run();
    }
    return ok;
}

bool Database::zap()
{
    dropCache();
    touch();
    if (!writable() || faultDue())
        return false;
    const bool ok = m_db.exec("DELETE FROM records") || failed(m_db.errorMessage());
    if (!reloadCount())
        damaged(m_countProblem);
    m_position = 1;
    return ok;
}

bool Database::beginUnit()
{
    const std::string name = "unit" + std::to_string(m_unitDepth);
    if (!m_db.exec(("SAVEPOINT " + name).c_str()))
        return false;
    if (m_unitDepth == 0) {
        m_unitFailed = false;
        // A long rewrite keeps its pages until the commit instead of spilling.
        m_db.exec("PRAGMA cache_size = -32768");
    }
    ++m_unitDepth;
    return true;
}

bool Database::endUnit(bool commit)
{
    if (m_unitDepth == 0)
        return false;
    --m_unitDepth;
    const std::string name = "unit" + std::to_string(m_unitDepth);
    // An inner unit that gives up takes the whole action with it.
    if (!commit)
        m_unitFailed = true;
    if (m_unitDepth > 0) {
        if (!commit) {
            // Records the unit added or removed are gone again: the count and
            // the position must follow, or a later read finds a hole.
            if (!m_db.exec(("ROLLBACK TO " + name).c_str()))
                m_unitFailed = true;
            dropCache();
            touch();
            if (!reloadCount())
                damaged(m_countProblem);
            setPosition(m_position);
        }
        // A savepoint that can't be released takes the whole action with it.
        if (!m_db.exec(("RELEASE " + name).c_str()))
            m_unitFailed = true;
        return commit && !m_unitFailed;
    }
    bool ok = false;
    // Nothing read from a damaged database is ever committed.
    if (!m_unitFailed && m_damage.empty() && !faultDue()) {
        ok = m_db.exec(("RELEASE " + name).c_str());
        if (!ok)
            failed(m_db.errorMessage());
    }
    if (!ok) {
        // A whole rollback: releasing the savepoint after rolling back to it
        // would still commit an empty transaction and touch the file. A
        // rollback SQLite refuses closes the connection, and the file with it.
        if (!m_db.rollback()) {
            damaged({store::Fault::Unrecoverable, 0, 0, {}});
            return false;
        }
        dropCache();
        touch();
        if (!reloadCount())
            damaged(m_countProblem);
        setPosition(m_position);
    }
    m_db.exec("PRAGMA cache_size = -2048");
    return ok;
}
