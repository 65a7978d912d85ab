#include "Database.h"

#include "DurableFiles.h"
#include "FileFormat.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

// The distance between neighbours' positions as they are first written.
constexpr long long spacing = 1024;
// Positions stay within ±positionLimit, so that sums and differences of two
// of them never overflow.
constexpr long long positionLimit = 1LL << 60;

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

std::string recordsSchema(const std::string& table, int fieldCount)
{
    return "CREATE TABLE " + table +
           "(pos INTEGER PRIMARY KEY, deleted INTEGER NOT NULL DEFAULT 0" +
           fieldColumns(fieldCount) + ")";
}

std::string shortTextColumns(const std::vector<FieldDef>& fields)
{
    std::string columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].kind == FieldKind::Text)
            columns += ", " + fieldColumn(static_cast<int>(i) + 1);
    }
    return columns;
}

// The keys and short texts of every record, in order, in far fewer pages than
// the records themselves: what opening a catalogue reads.
std::string shownIndex(const std::vector<FieldDef>& fields)
{
    return "CREATE INDEX records_shown ON records(pos" + shortTextColumns(fields) + ")";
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
                "PRAGMA application_id = " + std::to_string(fileformat::applicationId) +
                "; PRAGMA user_version = " + std::to_string(fileformat::currentVersion) +
                "; CREATE TABLE fields(num INTEGER PRIMARY KEY, name BLOB NOT NULL,"
                " kind INTEGER NOT NULL, max_length INTEGER NOT NULL); " +
                recordsSchema("records", static_cast<int>(fields.size())) + "; " +
                shownIndex(fields);
            // Larger pages make long scans cheaper.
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
    // The folder is flushed after the link, so that a power cut can't lose
    // the new file, and after the removal. A temporary that can't be removed
    // leaves the catalogue made all the same.
    if (ok)
        ok = durable::syncFolder(durable::folderOf(path), why);
    std::string leftover;
    durable::remove(temporary, leftover);
    return ok;
}

std::shared_ptr<Database> Database::openFile(const std::string& alias, const std::string& path,
                                             store::Problem& why, const std::atomic<bool>* stop)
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
    // SQLite asks now and then whether to go on: a reading given up fails
    // as an interrupted statement, and an unfinished upgrade rolls back.
    db->m_stop = stop;
    if (stop)
        sqlite3_progress_handler(
            db->m_db.handle(), 1000,
            [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
            const_cast<std::atomic<bool>*>(stop));
    const bool prepared = db->prepare();
    sqlite3_progress_handler(db->m_db.handle(), 0, nullptr, nullptr);
    db->m_stop = nullptr;
    if (!prepared) {
        const int code = sqlite3_errcode(db->m_db.handle());
        if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED)
            why.fault = Fault::InUse;
        else if (db->m_loadProblem.fault != Fault::None)
            why = db->m_loadProblem;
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
    if (queryInt(handle, "PRAGMA application_id", &ok) != fileformat::applicationId || !ok)
        return false;
    const int version = queryInt(handle, "PRAGMA user_version");
    if (version != fileformat::currentVersion && version != fileformat::olderVersion)
        return false;
    if (isTruncated(sqlite3_db_filename(handle, "main")))
        return false;
    // Reads go through a small page cache: a scan of a large file then costs
    // no more memory than the pages it needs at once. Writes get a large one.
    // EXTRA also flushes the folder once the journal of a commit is deleted:
    // after a power cut the journal could otherwise come back and undo the
    // commit.
    if (!m_db.exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = EXTRA;"
                   " PRAGMA cache_size = -2048"))
        return false;

    if (!fileformat::readFields(handle, m_fields))
        return false;
    // Checked before an older file is brought up to date: a damaged one is
    // refused untouched.
    m_loadProblem = fileformat::checkFields(m_alias, m_fields);
    if (m_loadProblem.fault != store::Fault::None)
        return false;
    if (version == fileformat::olderVersion && !upgradeFromVersion1())
        return false;
    const int fieldCount = static_cast<int>(m_fields.size());
    const std::string columns = fieldColumns(fieldCount);
    m_keptIndex.assign(fieldCount + 1, -1);
    for (int n = 1; n <= fieldCount; ++n) {
        if (m_fields[n - 1].kind == FieldKind::Text)
            m_keptIndex[n] = m_keptCount++;
    }
    // Without its index (a file changed by hand) the catalogue is not ours.
    m_count = sqlite::Statement(handle, "SELECT count(*) FROM records");
    m_load = sqlite::Statement(handle, "SELECT pos" + shortTextColumns(m_fields) +
                                           " FROM records INDEXED BY records_shown ORDER BY pos");
    m_block = sqlite::Statement(handle, "SELECT pos, deleted" + columns +
                                            " FROM records WHERE pos >= ? ORDER BY pos LIMIT ?");
    std::string placeholders;
    for (int n = 0; n < fieldCount; ++n)
        placeholders += ", ?";
    m_insert = sqlite::Statement(handle, "INSERT INTO records(pos, deleted" + columns +
                                             ") VALUES(?, 0" + placeholders + ")");
    m_markDeleted = sqlite::Statement(handle, "UPDATE records SET deleted = 1 WHERE pos = ?");
    m_move = sqlite::Statement(handle, "UPDATE records SET pos = ? WHERE pos = ?");
    m_update.resize(fieldCount + 1);
    for (int k = 1; k <= fieldCount; ++k) {
        std::string assignments;
        for (int n = 1; n <= k; ++n)
            assignments += (n > 1 ? ", " : "") + fieldColumn(n) + " = ?";
        m_update[k] =
            sqlite::Statement(handle, "UPDATE records SET " + assignments + " WHERE pos = ?");
        if (!m_update[k].isValid())
            return false;
    }
    if (!m_count.isValid() || !m_load.isValid() || !m_block.isValid() || !m_insert.isValid() ||
        !m_markDeleted.isValid() || !m_move.isValid() || !loadRows())
        return false;
    // The walk read the index only: the first block of records, which is
    // shown first, also tells whether the records' own pages can be read.
    if (count() > 0)
        m_loadProblem = readWindow(1);
    if (m_loadProblem.fault != store::Fault::None)
        return false;
    m_position = 1;
    touch();
    return true;
}

bool Database::upgradeFromVersion1()
{
    // The older format numbered the records 1 .. N in its key `recno`. A file
    // that breaks that is refused untouched; a sound one is rewritten with
    // spaced keys, all in one transaction.
    {
        sqlite::Statement shape(
            m_db.handle(),
            "SELECT count(*), ifnull(min(recno), 1), ifnull(max(recno), 0) FROM records");
        if (shape.step() != SQLITE_ROW) {
            m_loadProblem = {store::Fault::Unreadable, 0, 0, m_db.errorMessage()};
            return false;
        }
        const long long count = shape.columnInt(0);
        if (shape.columnInt(1) != 1 || shape.columnInt(2) != count || count > INT_MAX) {
            m_loadProblem = {store::Fault::Numbering, count, 0, {}};
            return false;
        }
    }
    const std::string columns = fieldColumns(static_cast<int>(m_fields.size()));
    const std::string upgrade =
        recordsSchema("records_upgraded", static_cast<int>(m_fields.size())) +
        "; INSERT INTO records_upgraded(pos, deleted" + columns + ") SELECT recno * " +
        std::to_string(spacing) + ", deleted" + columns +
        " FROM records ORDER BY recno;"
        " DROP TABLE records; ALTER TABLE records_upgraded RENAME TO records; " +
        shownIndex(m_fields) + "; PRAGMA user_version = " + std::to_string(fileformat::currentVersion);
    bool ok = false;
    {
        sqlite::Transaction transaction(m_db);
        ok = m_db.exec(upgrade.c_str()) && transaction.commit();
        if (!ok) {
            // Read before the transaction's rollback resets it.
            const int code = sqlite3_errcode(m_db.handle()) & 0xFF;
            m_loadProblem =
                code == SQLITE_BUSY || code == SQLITE_LOCKED
                    ? store::Problem{store::Fault::InUse, 0, 0, {}}
                    : store::Problem{store::Fault::CannotUpgrade, 0, 0, m_db.errorMessage()};
        }
    }
    // The old table's pages are free now; give them back to the file system.
    if (ok)
        m_db.exec("VACUUM");
    return ok;
}

bool Database::loadRows()
{
    m_loadProblem = {};
    m_windowFirst = 0;
    std::vector<Row> rows;
    Texts kept;
    // Counting runs as one step that SQLite doesn't break off for a stop.
    if (m_stop && m_stop->load())
        return false;
    // Counting first is cheap and spares the copies of growing step by step.
    if (m_count.step() == SQLITE_ROW) {
        const auto expected = static_cast<std::size_t>(std::max(0LL, m_count.columnInt(0)));
        rows.reserve(std::min<std::size_t>(expected, INT_MAX));
        kept.spans.reserve(std::min<std::size_t>(expected, INT_MAX) * m_keptCount);
        // Room for names of eight characters: pages never written to cost no memory.
        kept.bytes.reserve(std::min<std::size_t>(expected, INT_MAX) * m_keptCount * 16);
    }
    m_count.reset();
    int rc = SQLITE_OK;
    while ((rc = m_load.step()) == SQLITE_ROW) {
        Row row;
        row.pos = m_load.columnInt(0);
        row.slot = static_cast<std::uint32_t>(rows.size());
        if (row.pos < -positionLimit || row.pos > positionLimit ||
            (!rows.empty() && row.pos <= rows.back().pos) || rows.size() >= INT_MAX) {
            m_loadProblem = {store::Fault::Order, 0, 0, {}};
            break;
        }
        for (int k = 0; k < m_keptCount; ++k) {
            int type = SQLITE_NULL;
            const std::string_view value = m_load.columnBytes(1 + k, type);
            kept.add(value, type == SQLITE_BLOB || type == SQLITE_TEXT);
        }
        rows.push_back(row);
    }
    const std::string error = m_db.errorMessage();
    m_load.reset();
    if (m_loadProblem.fault == store::Fault::None && rc != SQLITE_DONE)
        m_loadProblem = {store::Fault::Unreadable, 0, 0, error};
    if (m_loadProblem.fault != store::Fault::None) {
        m_rows.clear();
        m_kept.clear();
        m_slots = 0;
        return false;
    }
    m_slots = static_cast<std::uint32_t>(rows.size());
    m_rows = std::move(rows);
    m_kept = std::move(kept);
    return true;
}

void Database::reloadRows()
{
    touch();
    if (!loadRows())
        damaged(m_loadProblem);
    setPosition(m_position);
}

void Database::setPosition(int n)
{
    m_position = std::clamp(n, 0, count() + 1);
}

void Database::Texts::clear()
{
    bytes.clear();
    spans.clear();
    unused = 0;
}

void Database::Texts::add(std::string_view value, bool isText)
{
    spans.push_back({static_cast<std::uint32_t>(bytes.size()),
                     static_cast<std::uint32_t>(value.size()), isText});
    bytes += value;
}

void Database::Texts::replace(std::size_t span, std::string_view value)
{
    // The old bytes stay behind until there are as many unused bytes as used
    // ones: then the texts are packed, so that many rewrites cost linear time
    // and bounded memory.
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

store::Problem Database::readWindow(int first)
{
    const int fieldCount = static_cast<int>(m_fields.size());
    const int wanted = std::min(blockSize, count() - first + 1);
    m_window.clear();
    m_windowDeleted.clear();
    m_windowFirst = 0;
    m_block.bindInt(1, m_rows[first - 1].pos);
    m_block.bindInt(2, wanted);
    int got = 0;
    int rc = SQLITE_OK;
    while (got < wanted && (rc = m_block.step()) == SQLITE_ROW) {
        if (m_block.columnInt(0) != m_rows[first - 1 + got].pos)
            break;
        m_windowDeleted.push_back(m_block.columnInt(1) != 0);
        for (int n = 1; n <= fieldCount; ++n) {
            const int type = m_block.columnType(n + 1);
            m_window.add(m_block.columnBytes(n + 1), type == SQLITE_BLOB || type == SQLITE_TEXT);
        }
        ++got;
    }
    const std::string error = m_db.errorMessage();
    m_block.reset();
    if (got < wanted) {
        m_window.clear();
        if (rc == SQLITE_ROW || rc == SQLITE_DONE)
            return {store::Fault::Gap, first + got, 0, {}};
        return {store::Fault::Unreadable, first + got, 0, error};
    }
    m_windowFirst = first;
    m_windowRecords = got;
    return {};
}

const Database::Texts* Database::windowFor(int& index)
{
    const int first = (m_position - 1) / blockSize * blockSize + 1;
    if (m_windowFirst != first) {
        const store::Problem problem = readWindow(first);
        if (problem.fault != store::Fault::None) {
            damaged(problem);
            return nullptr;
        }
    }
    index = m_position - first;
    return index < m_windowRecords ? &m_window : nullptr;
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
    if (n < 1 || n > fieldCount || m_position < 1 || m_position > count() || !m_damage.empty())
        return {};
    const Texts* texts = &m_kept;
    std::size_t span = 0;
    if (keptIndex(n) >= 0) {
        span = static_cast<std::size_t>(m_rows[m_position - 1].slot) * m_keptCount + keptIndex(n);
    } else {
        int index = 0;
        texts = windowFor(index);
        if (!texts)
            return {};
        span = static_cast<std::size_t>(index) * fieldCount + n - 1;
    }
    if (!texts->spans[span].isText) {
        damaged({store::Fault::NotText, m_position, n, {}});
        return {};
    }
    return texts->at(span);
}

bool Database::scanFields(int fields,
                          const std::function<bool(int, const std::string_view*)>& visit)
{
    if (fields < 1 || fields > static_cast<int>(m_fields.size()) || !m_damage.empty())
        return false;
    std::vector<std::string_view> values(fields);
    store::Problem problem;
    bool allKept = true;
    for (int n = 1; n <= fields; ++n)
        allKept = allKept && keptIndex(n) >= 0;
    if (allKept) {
        for (int i = 0; i < count() && problem.fault == store::Fault::None; ++i) {
            const std::size_t first = static_cast<std::size_t>(m_rows[i].slot) * m_keptCount;
            for (int n = 1; n <= fields; ++n) {
                const std::size_t span = first + keptIndex(n);
                if (!m_kept.spans[span].isText)
                    problem = {store::Fault::NotText, i + 1, n, {}};
                values[n - 1] = m_kept.at(span);
            }
            if (problem.fault == store::Fault::None && !visit(i + 1, values.data()))
                return true;
        }
    } else {
        if (m_scans.size() <= static_cast<std::size_t>(fields))
            m_scans.resize(fields + 1);
        sqlite::Statement& scan = m_scans[fields];
        if (!scan.isValid())
            scan = sqlite::Statement(m_db.handle(), "SELECT pos" + fieldColumns(fields) +
                                                        " FROM records ORDER BY pos");
        for (int i = 0; i < count() && problem.fault == store::Fault::None; ++i) {
            const int rc = scan.step();
            if (rc != SQLITE_ROW || scan.columnInt(0) != m_rows[i].pos) {
                problem =
                    rc == SQLITE_ROW || rc == SQLITE_DONE
                        ? store::Problem{store::Fault::Gap, i + 1, 0, {}}
                        : store::Problem{store::Fault::Unreadable, i + 1, 0, m_db.errorMessage()};
                break;
            }
            for (int n = 1; n <= fields; ++n) {
                const int type = scan.columnType(n);
                if (type != SQLITE_BLOB && type != SQLITE_TEXT)
                    problem = {store::Fault::NotText, i + 1, n, {}};
                values[n - 1] = scan.columnBytes(n);
            }
            if (problem.fault == store::Fault::None && !visit(i + 1, values.data()))
                break;
        }
        scan.reset();
    }
    if (problem.fault == store::Fault::None)
        return true;
    damaged(problem);
    return false;
}

bool Database::isDeleted()
{
    int index = 0;
    if (m_position < 1 || m_position > count() || !m_damage.empty() || !windowFor(index))
        return false;
    return m_windowDeleted[index] != 0;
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
    if (!insertRow(count(), values))
        return false;
    m_position = count();
    return true;
}

bool Database::openGap(int f)
{
    if (f < 1 || f > count() + 1)
        return failed("没有当前记录");
    std::vector<std::string> copy;
    if (f <= count()) {
        setPosition(f);
        for (int n = 1; n <= static_cast<int>(m_fields.size()); ++n)
            copy.emplace_back(readField(n));
    }
    if (!insertRow(f - 1, copy))
        return false;
    m_position = f;
    return true;
}

bool Database::insertRow(int k, const std::vector<std::string>& values)
{
    if (!writable() || !fits(values) || faultDue())
        return false;
    long long pos = 0;
    const bool roomy = freePosition(k, pos);
    // Without room between the neighbours, a stretch of them moves apart
    // first, in one unit with the new row.
    if (!roomy && !beginUnit())
        return failed(m_db.errorMessage());
    bool ok = roomy || respace(k, pos);
    if (ok) {
        m_insert.bindInt(1, pos);
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            m_insert.bindBytes(static_cast<int>(i) + 2, i < values.size()
                                                            ? std::string_view(values[i])
                                                            : std::string_view());
        ok = m_insert.run() || failed(m_db.errorMessage());
    }
    if (ok) {
        touch();
        Row row;
        row.pos = pos;
        row.slot = m_slots++;
        for (int n = 1; n <= static_cast<int>(m_fields.size()); ++n) {
            if (keptIndex(n) >= 0)
                m_kept.add(n <= static_cast<int>(values.size()) ? std::string_view(values[n - 1])
                                                                : std::string_view(),
                           true);
        }
        m_rows.insert(m_rows.begin() + k, row);
        m_windowFirst = 0;
    }
    // A unit that gives up reads the rows back as the file has them.
    if (!roomy)
        ok = endUnit(ok) && ok;
    return ok;
}

bool Database::freePosition(int k, long long& pos) const
{
    const int n = count();
    if (n == 0) {
        pos = spacing;
        return true;
    }
    // Past either end there is room a spacing away.
    const long long before = k > 0 ? m_rows[k - 1].pos : m_rows[0].pos - 2 * spacing;
    const long long after = k < n ? m_rows[k].pos : m_rows[n - 1].pos + 2 * spacing;
    const long long middle = before + (after - before) / 2;
    if (after - before < 2 || middle < -positionLimit || middle > positionLimit)
        return false;
    pos = middle;
    return true;
}

bool Database::respace(int k, long long& pos)
{
    // The stretch of rows around k doubles until its positions, with the new
    // row's, can stand a fair distance apart; past either end of the records
    // there is room to take.
    const int n = count();
    for (long long width = 8;; width *= 2) {
        const int a = static_cast<int>(std::max<long long>(0, k - width));
        const int b = static_cast<int>(std::min<long long>(n, k + width));
        const long long items = b - a + 1;
        long long low =
            a > 0 ? m_rows[a - 1].pos : std::max(-positionLimit, m_rows[a].pos - items * spacing);
        const long long high =
            b < n ? m_rows[b].pos : std::min(positionLimit, m_rows[b - 1].pos + items * spacing);
        long long step = (high - low) / (items + 1);
        if (step < spacing / 16 && !(a == 0 && b == n))
            continue;
        if (step < spacing / 16) {
            // Positions crowded against both limits: spread them all anew.
            low = -(items + 1) / 2 * spacing;
            step = spacing;
        }
        std::vector<long long> from;
        std::vector<long long> to;
        for (long long j = 0; j < items; ++j) {
            const long long wanted = low + step * (j + 1);
            if (a + j == k) {
                pos = wanted;
                continue;
            }
            const Row& row = m_rows[a + j - (a + j > k ? 1 : 0)];
            from.push_back(row.pos);
            to.push_back(wanted);
        }
        if (!setPositions(from, to))
            return false;
        for (std::size_t i = 0; i < to.size(); ++i)
            m_rows[a + i].pos = to[i];
        return true;
    }
}

bool Database::setPositions(const std::vector<long long>& from, const std::vector<long long>& to)
{
    // Old and new keys keep the same order, so rows moving down, taken from
    // the first, and rows moving up, taken from the last, always move into a
    // key no other row holds.
    auto move = [&](std::size_t i) {
        m_move.bindInt(1, to[i]);
        m_move.bindInt(2, from[i]);
        return m_move.run() || failed(m_db.errorMessage());
    };
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (to[i] < from[i] && !move(i))
            return false;
    }
    for (std::size_t i = to.size(); i-- > 0;) {
        if (to[i] > from[i] && !move(i))
            return false;
    }
    return true;
}

bool Database::modify(const std::vector<std::string>& values)
{
    if (values.empty() || m_position < 1 || m_position > count())
        return failed("没有当前记录");
    if (!writable() || !fits(values) || faultDue())
        return false;
    const Row& row = m_rows[m_position - 1];
    sqlite::Statement& update = m_update[values.size()];
    for (std::size_t i = 0; i < values.size(); ++i)
        update.bindBytes(static_cast<int>(i) + 1, values[i]);
    update.bindInt(static_cast<int>(values.size()) + 1, row.pos);
    if (!update.run())
        return failed(m_db.errorMessage());
    touch();
    const bool inWindow = m_windowFirst > 0 && m_position >= m_windowFirst &&
                          m_position < m_windowFirst + m_windowRecords;
    const std::size_t fieldCount = m_fields.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (keptIndex(n) >= 0)
            m_kept.replace(static_cast<std::size_t>(row.slot) * m_keptCount + keptIndex(n),
                           values[i]);
        if (inWindow)
            m_window.replace(static_cast<std::size_t>(m_position - m_windowFirst) * fieldCount + i,
                             values[i]);
    }
    return true;
}

bool Database::markDeleted()
{
    if (m_position < 1 || m_position > count())
        return failed("没有当前记录");
    if (!writable() || faultDue())
        return false;
    m_markDeleted.bindInt(1, m_rows[m_position - 1].pos);
    if (!m_markDeleted.run())
        return failed(m_db.errorMessage());
    touch();
    const int index = m_position - m_windowFirst;
    if (m_windowFirst > 0 && index >= 0 && index < m_windowRecords)
        m_windowDeleted[index] = true;
    return true;
}

bool Database::pack()
{
    touch();
    if (!writable() || faultDue())
        return false;
    // One statement: it takes effect whole or not at all. The records left
    // keep their keys and order, so nothing is renumbered in the file.
    if (!m_db.exec("DELETE FROM records WHERE deleted <> 0"))
        return failed(m_db.errorMessage());
    m_position = 1;
    reloadRows();
    return m_damage.empty() || failed(m_damage);
}

bool Database::zap()
{
    touch();
    if (!writable() || faultDue())
        return false;
    if (!m_db.exec("DELETE FROM records"))
        return failed(m_db.errorMessage());
    m_rows.clear();
    m_kept.clear();
    m_slots = 0;
    m_windowFirst = 0;
    m_position = 1;
    return true;
}

bool Database::beginUnit()
{
    const std::string name = "unit" + std::to_string(m_unitDepth);
    if (!m_db.exec(("SAVEPOINT " + name).c_str()))
        return false;
    if (m_unitDepth == 0) {
        m_unitFailed = false;
        // A long action keeps its pages until the commit instead of spilling.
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
            // Records the unit added, moved or removed are back as they were:
            // the memory copy must follow.
            if (!m_db.exec(("ROLLBACK TO " + name).c_str()))
                m_unitFailed = true;
            reloadRows();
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
        reloadRows();
    }
    m_db.exec("PRAGMA cache_size = -2048");
    return ok;
}
