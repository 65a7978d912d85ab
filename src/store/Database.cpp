#include "Database.h"

#include "DurableFiles.h"
#include "FileFormat.h"
#include "PositionKeys.h"
#include "TemporaryNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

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
    // The file is built under a temporary name, so that no half-made
    // catalogue is ever seen under the real one; a crash leaves a name that
    // the next start clears away. Two programs creating the same file at once
    // each get a name of their own.
    const QFileInfo target(QFile::decodeName(path.c_str()));
    QString unwritten;
    const QString staged =
        temporarynames::writeNew(target.dir(), target.fileName(), {}, unwritten);
    if (staged.isEmpty()) {
        why = unwritten.toStdString();
        return false;
    }
    const std::string temporary = QFile::encodeName(staged).toStdString();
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
                fileformat::recordsSchema("records", static_cast<int>(fields.size())) + "; " +
                fileformat::shownIndex(fields);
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
    // Flushed whole before it takes its name. A link fails when the target
    // exists, so a file made meanwhile is kept.
    ok = ok && durable::syncFile(temporary, why) && durable::link(temporary, path, why);
    // A temporary that can't be removed leaves the catalogue made all the
    // same; the next start removes it.
    std::string leftover;
    durable::remove(temporary + "-journal", leftover);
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
    // Stamped once that is done, through this connection, before any record
    // is read.
    m_readStamp = FileStamp::of(handle);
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
    if (version == fileformat::olderVersion) {
        if (!upgradeFromVersion1())
            return false;
        m_readStamp = FileStamp::of(handle);
    }
    const int fieldCount = static_cast<int>(m_fields.size());
    const std::string columns = fileformat::fieldColumns(fieldCount);
    m_cache.prepare(m_db, m_fields);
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
            assignments += (n > 1 ? ", " : "") + fileformat::fieldColumn(n) + " = ?";
        m_update[k] =
            sqlite::Statement(handle, "UPDATE records SET " + assignments + " WHERE pos = ?");
        if (!m_update[k].isValid())
            return false;
    }
    if (!m_cache.isPrepared() || !m_insert.isValid() || !m_markDeleted.isValid() ||
        !m_move.isValid())
        return false;
    // The walk over the index reads each page once: more pages kept would
    // only be more memory touched for the first time, which is slow.
    m_db.exec("PRAGMA cache_size = -256");
    const bool loaded = m_cache.load(m_stop, m_loadProblem);
    m_db.exec("PRAGMA cache_size = -2048");
    if (!loaded)
        return false;
    // The walk read the index only: the first block of records, which is
    // shown first, also tells whether the records' own pages can be read.
    if (count() > 0)
        m_loadProblem = m_cache.readWindow(1);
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
    const std::string columns = fileformat::fieldColumns(static_cast<int>(m_fields.size()));
    const std::string upgrade =
        fileformat::recordsSchema("records_upgraded", static_cast<int>(m_fields.size())) +
        "; INSERT INTO records_upgraded(pos, deleted" + columns + ") SELECT recno * " +
        std::to_string(positionkeys::spacing) + ", deleted" + columns +
        " FROM records ORDER BY recno;"
        " DROP TABLE records; ALTER TABLE records_upgraded RENAME TO records; " +
        fileformat::shownIndex(m_fields) +
        "; PRAGMA user_version = " + std::to_string(fileformat::currentVersion);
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

void Database::reloadRows()
{
    touch();
    if (!m_cache.load(m_stop, m_loadProblem))
        damaged(m_loadProblem);
    setPosition(m_position);
}

void Database::setPosition(int n)
{
    m_position = std::clamp(n, 0, count() + 1);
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
    if (n < 1 || n > static_cast<int>(m_fields.size()) || m_position < 1 || m_position > count() ||
        !m_damage.empty())
        return {};
    store::Problem problem;
    const std::string_view value = m_cache.field(m_position, n, problem);
    if (problem.fault != store::Fault::None)
        damaged(problem);
    return value;
}

bool Database::scanFields(int fields,
                          const std::function<bool(int, const std::string_view*)>& visit)
{
    if (fields < 1 || fields > static_cast<int>(m_fields.size()) || !m_damage.empty())
        return false;
    const store::Problem problem = m_cache.scan(fields, visit);
    if (problem.fault == store::Fault::None)
        return true;
    damaged(problem);
    return false;
}

store::Problem Database::walkFields(int fields,
                                    const std::function<bool(int, const std::string_view*)>& visit)
{
    if (fields < 1 || fields > static_cast<int>(m_fields.size()) || !m_damage.empty())
        return {store::Fault::Unreadable, 0, 0, {}};
    return m_cache.scan(fields, visit);
}

bool Database::isDeleted()
{
    if (m_position < 1 || m_position > count() || !m_damage.empty())
        return false;
    store::Problem problem;
    const bool deleted = m_cache.isDeleted(m_position, problem);
    if (problem.fault != store::Fault::None)
        damaged(problem);
    return deleted;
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
    const bool roomy = positionkeys::freeKey(m_cache.rows(), k, pos);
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
        m_cache.insert(k, pos, values);
    }
    // A unit that gives up reads the rows back as the file has them.
    if (!roomy)
        ok = endUnit(ok) && ok;
    return ok;
}

bool Database::respace(int k, long long& pos)
{
    const positionkeys::Respacing respacing = positionkeys::respace(m_cache.rows(), k);
    pos = respacing.pos;
    if (!positionkeys::moveKeys(m_move, respacing.from, respacing.to))
        return failed(m_db.errorMessage());
    m_cache.setKeys(respacing.first, respacing.to);
    return true;
}

bool Database::modify(const std::vector<std::string>& values)
{
    if (values.empty() || m_position < 1 || m_position > count())
        return failed("没有当前记录");
    if (!writable() || !fits(values) || faultDue())
        return false;
    sqlite::Statement& update = m_update[values.size()];
    for (std::size_t i = 0; i < values.size(); ++i)
        update.bindBytes(static_cast<int>(i) + 1, values[i]);
    update.bindInt(static_cast<int>(values.size()) + 1, m_cache.key(m_position));
    if (!update.run())
        return failed(m_db.errorMessage());
    touch();
    m_cache.replace(m_position, values);
    return true;
}

bool Database::markDeleted()
{
    if (m_position < 1 || m_position > count())
        return failed("没有当前记录");
    if (!writable() || faultDue())
        return false;
    m_markDeleted.bindInt(1, m_cache.key(m_position));
    if (!m_markDeleted.run())
        return failed(m_db.errorMessage());
    touch();
    m_cache.markDeleted(m_position);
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
    m_cache.clear();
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
