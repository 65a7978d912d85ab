/*
 * Keeps a table's keys and short texts in memory and answers reads from them, going to SQLite for
 * other fields and for deletion marks. prepare() comes first, then load(), which builds the copy
 * aside and takes it over only when the whole walk succeeds. field() picks among three stores:
 * runs for the first short text, a flat array of spans for the rest, and a window of one block,
 * read on demand, for everything else. The write methods change this copy alone, so the file has
 * to be written as well, or a later read finds keys that don't match.
 */
#include "RecordCache.h"

#include "FileFormat.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

void RecordCache::prepare(sqlite::Connection& db, const std::vector<FieldDef>& fields)
{
    m_db = &db;
    m_fieldCount = static_cast<int>(fields.size());
    // Indexed by field number, so place 0 stays unused. Fields that are short text, other, short
    // text give -1, 0, -1, 1, and one span per record in m_kept.
    m_keptIndex.assign(m_fieldCount + 1, -1);
    for (int n = 1; n <= m_fieldCount; ++n) {
        if (fields[n - 1].kind == FieldKind::Text)
            m_keptIndex[n] = m_keptCount++;
    }
    m_restCount = std::max(m_keptCount - 1, 0);
    // Without its index (a file changed by hand) the catalogue is not ours.
    sqlite3* handle = db.handle();
    // How many records there are, without a walk of its own over the index:
    // the keys' span at their spacing. Wrong only after many insertions or
    // deletions, when the vectors grow or keep room that costs no memory.
    m_estimate = sqlite::Statement(
        handle, "SELECT ((SELECT max(pos) FROM records) - (SELECT min(pos) FROM records)) / " +
                    std::to_string(positionkeys::spacing) + " + 1");
    m_load = sqlite::Statement(handle, "SELECT pos" + fileformat::shortTextColumns(fields) +
                                           " FROM records INDEXED BY records_shown ORDER BY pos");
    m_block =
        sqlite::Statement(handle, "SELECT pos, deleted" + fileformat::fieldColumns(m_fieldCount) +
                                      " FROM records WHERE pos >= ? ORDER BY pos LIMIT ?");
}

bool RecordCache::load(const std::atomic<bool>* stop, store::Problem& problem)
{
    problem = {};
    m_windowFirst = 0;
    std::vector<positionkeys::Row> rows;
    std::vector<int> runStarts;
    Texts firsts;
    Texts kept;
    // Estimating runs as one step that SQLite doesn't break off for a stop.
    if (stop && stop->load())
        return false;
    // Keys from 1024 to 10240 give 9216 / 1024 + 1 = 10 expected records. The figure only sizes
    // the reservations; a wrong one changes no result.
    if (m_estimate.step() == SQLITE_ROW) {
        // Never more than the file could hold, whatever its keys say.
        std::error_code error;
        const auto fileBytes =
            std::filesystem::file_size(sqlite3_db_filename(m_db->handle(), "main"), error);
        const long long most = error ? 0 : static_cast<long long>(fileBytes / 16);
        const auto expected = static_cast<std::size_t>(
            std::clamp<long long>(std::min(m_estimate.columnInt(0), most), 0, INT_MAX));
        rows.reserve(expected);
        kept.spans.reserve(expected * m_restCount);
        // Room for names of eight characters: pages never written to cost no memory.
        kept.bytes->reserve(expected * m_restCount * 16);
    }
    m_estimate.reset();
    int rc = SQLITE_OK;
    while ((rc = m_load.step()) == SQLITE_ROW) {
        positionkeys::Row row;
        row.pos = m_load.columnInt(0);
        // Keys have to rise strictly, as record numbers are places in this order, and the count
        // has to fit the int that count() returns.
        if (!positionkeys::inRange(row.pos) || (!rows.empty() && row.pos <= rows.back().pos) ||
            rows.size() >= INT_MAX) {
            problem = {store::Fault::Order, 0, 0, {}};
            break;
        }
        for (int k = 0; k < m_keptCount; ++k) {
            int type = SQLITE_NULL;
            const std::string_view value = m_load.columnBytes(1 + k, type);
            const bool isText = type == SQLITE_BLOB || type == SQLITE_TEXT;
            if (k > 0) {
                kept.add(value, isText);
            } else if (firsts.spans.empty() || firsts.spans.back().isText != isText ||
                       firsts.at(firsts.spans.size() - 1) != value) {
                // A run starts where the text, or whether it is text at all, differs from the
                // record before: A, A, B gives the starts 0 and 2 and two spans.
                runStarts.push_back(static_cast<int>(rows.size()));
                firsts.add(value, isText);
            }
        }
        rows.push_back(row);
    }
    // Taken before the reset, as later calls on the connection can replace its message.
    const std::string error = m_db->errorMessage();
    m_load.reset();
    // After an order fault rc is still SQLITE_ROW; the first test keeps that fault from being
    // overwritten as unreadable.
    if (problem.fault == store::Fault::None && rc != SQLITE_DONE)
        problem = {store::Fault::Unreadable, 0, 0, error};
    if (problem.fault != store::Fault::None) {
        clear();
        return false;
    }
    m_rows = std::move(rows);
    m_runStarts = std::move(runStarts);
    m_firsts = std::move(firsts);
    m_kept = std::move(kept);
    return true;
}

void RecordCache::Texts::clear()
{
    bytes = std::make_shared<std::string>();
    spans.clear();
    unused = 0;
}

void RecordCache::Texts::add(std::string_view value, bool isText)
{
    spans.push_back({static_cast<std::uint32_t>(bytes->size()),
                     static_cast<std::uint32_t>(value.size()), isText});
    *bytes += value;
}

void RecordCache::Texts::insert(std::size_t at, const std::vector<std::string_view>& values)
{
    std::vector<Span> added;
    added.reserve(values.size());
    for (const std::string_view value : values) {
        added.push_back({static_cast<std::uint32_t>(bytes->size()),
                         static_cast<std::uint32_t>(value.size()), true});
        *bytes += value;
    }
    // The bytes went to the end and only the spans move into the middle, so offsets need not rise
    // with the span number.
    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
}

void RecordCache::Texts::replace(std::size_t span, std::string_view value)
{
    // The old bytes stay behind until there are as many unused bytes as used
    // ones: then the texts are packed, so that many rewrites cost linear time
    // and bounded memory.
    unused += spans[span].length;
    spans[span] = {static_cast<std::uint32_t>(bytes->size()),
                   static_cast<std::uint32_t>(value.size()), true};
    *bytes += value;
    // With 100 bytes stored, 50 unused ones are left alone and 51 lead to packing.
    if (unused <= bytes->size() / 2)
        return;
    auto packed = std::make_shared<std::string>();
    // Spans that share bytes count them more than once, so `unused` can exceed the size; the min
    // keeps the subtraction from wrapping round. Packing gives each such span bytes of its own.
    packed->reserve(bytes->size() - std::min(unused, bytes->size()));
    for (Span& each : spans) {
        const std::uint32_t offset = static_cast<std::uint32_t>(packed->size());
        packed->append(*bytes, each.offset, each.length);
        each.offset = offset;
    }
    bytes = std::move(packed);
    unused = 0;
}

store::Problem RecordCache::readWindow(int first)
{
    // `first` has to be a record that exists, as its key starts the query. Of 600 records, the
    // block from 513 on has 88.
    const int wanted = std::min(blockSize, count() - first + 1);
    m_window.clear();
    m_windowDeleted.clear();
    // The window counts as unread until the whole block has matched, so a failure halfway leaves
    // nothing that windowFor() would use.
    m_windowFirst = 0;
    m_block.bindInt(1, m_rows[first - 1].pos);
    m_block.bindInt(2, wanted);
    int got = 0;
    int rc = SQLITE_OK;
    while (got < wanted && (rc = m_block.step()) == SQLITE_ROW) {
        // The rows have to be the ones the copy knows, key by key. A foreign key here, or too few
        // rows, ends as a gap at the first record that didn't match.
        if (m_block.columnInt(0) != m_rows[first - 1 + got].pos)
            break;
        m_windowDeleted.push_back(m_block.columnInt(1) != 0);
        for (int n = 1; n <= m_fieldCount; ++n) {
            // The type is asked for before the bytes, because fetching bytes can convert the value
            // and SQLite then leaves its type undefined.
            const int type = m_block.columnType(n + 1);
            m_window.add(m_block.columnBytes(n + 1), type == SQLITE_BLOB || type == SQLITE_TEXT);
        }
        ++got;
    }
    const std::string error = m_db->errorMessage();
    m_block.reset();
    // Success is judged by the number of rows, as rc is still SQLITE_ROW when the loop stops at a
    // full block.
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

const RecordCache::Texts* RecordCache::windowFor(int record, int& index, store::Problem& problem)
{
    // Blocks start at 1, 257, 513 and so on. Record 300 gives 299 / 256 * 256 + 1 = 257 and index
    // 43, so reading neighbours in turn costs one query for a block.
    const int first = (record - 1) / blockSize * blockSize + 1;
    if (m_windowFirst != first) {
        problem = readWindow(first);
        if (problem.fault != store::Fault::None)
            return nullptr;
    }
    index = record - first;
    return index < m_windowRecords ? &m_window : nullptr;
}

std::string_view RecordCache::field(int record, int n, store::Problem& problem)
{
    const Texts* texts = &m_kept;
    std::size_t span = 0;
    if (keptIndex(n) == 0) {
        texts = &m_firsts;
        span = runOf(record - 1);
    } else if (keptIndex(n) > 0) {
        // With three spans per record, record 5 and a field of kept index 2 give 4 * 3 + 2 - 1 =
        // 13. The 1 comes off because the first short text has no span here.
        span = static_cast<std::size_t>(record - 1) * m_restCount + keptIndex(n) - 1;
    } else {
        int index = 0;
        texts = windowFor(record, index, problem);
        if (!texts)
            return {};
        span = static_cast<std::size_t>(index) * m_fieldCount + n - 1;
    }
    // load() and readWindow() store values of other types without complaint; the damage is
    // reported only when such a field is asked for.
    if (!texts->spans[span].isText) {
        problem = {store::Fault::NotText, record, n, {}};
        return {};
    }
    // The view points into the cache's own bytes. Reading another block or writing can free or
    // move them, so use or copy it before the next call.
    return texts->at(span);
}

bool RecordCache::isDeleted(int record, store::Problem& problem)
{
    int index = 0;
    if (!windowFor(record, index, problem))
        return false;
    return m_windowDeleted[index] != 0;
}

store::Problem RecordCache::scan(int fields,
                                 const std::function<bool(int, const std::string_view*)>& visit)
{
    std::vector<std::string_view> values(fields);
    store::Problem problem;
    bool allKept = true;
    for (int n = 1; n <= fields; ++n)
        allKept = allKept && keptIndex(n) >= 0;
    // When every field asked for is a short text, the walk needs no SQL; a single other field
    // sends the whole scan to the file.
    if (allKept) {
        // Walked for every record of a catalogue at each switch: the spans are
        // read straight, with nothing looked up twice.
        const char* bytes = m_kept.bytes->data();
        const char* firstBytes = m_firsts.bytes->data();
        // These pointers are held through the whole walk, so `visit` must not insert, replace or
        // clear anything in this cache.
        const Span* spans = m_kept.spans.data();
        const int* kept = m_keptIndex.data();
        std::size_t run = 0;
        for (int i = 0; i < count(); ++i) {
            // Records are taken in order, so the run only moves forward and needs no search: with
            // starts 0, 2, 5, record index 2 steps to run 1.
            while (run + 1 < m_runStarts.size() && m_runStarts[run + 1] <= i)
                ++run;
            const Span* record = spans + static_cast<std::size_t>(i) * m_restCount;
            for (int n = 1; n <= fields; ++n) {
                const bool first = kept[n] == 0;
                const Span& span = first ? m_firsts.spans[run] : record[kept[n] - 1];
                if (!span.isText)
                    return {store::Fault::NotText, i + 1, n, {}};
                values[n - 1] =
                    std::string_view((first ? firstBytes : bytes) + span.offset, span.length);
            }
            if (!visit(i + 1, values.data()))
                return {};
        }
    } else {
        // One statement is kept for each number of fields, made when first needed and used again
        // by later scans.
        if (m_scans.size() <= static_cast<std::size_t>(fields))
            m_scans.resize(fields + 1);
        sqlite::Statement& scan = m_scans[fields];
        if (!scan.isValid())
            scan =
                sqlite::Statement(m_db->handle(), "SELECT pos" + fileformat::fieldColumns(fields) +
                                                      " FROM records ORDER BY pos");
        for (int i = 0; i < count() && problem.fault == store::Fault::None; ++i) {
            const int rc = scan.step();
            if (rc != SQLITE_ROW || scan.columnInt(0) != m_rows[i].pos) {
                problem =
                    rc == SQLITE_ROW || rc == SQLITE_DONE
                        ? store::Problem{store::Fault::Gap, i + 1, 0, {}}
                        : store::Problem{store::Fault::Unreadable, i + 1, 0, m_db->errorMessage()};
                break;
            }
            for (int n = 1; n <= fields; ++n) {
                const int type = scan.columnType(n);
                if (type != SQLITE_BLOB && type != SQLITE_TEXT)
                    problem = {store::Fault::NotText, i + 1, n, {}};
                values[n - 1] = scan.columnBytes(n);
            }
            // A record with a field that is not text is not shown to `visit`; a false from `visit`
            // ends the scan without a problem.
            if (problem.fault == store::Fault::None && !visit(i + 1, values.data()))
                break;
        }
        // A statement left in the middle of its rows would keep its read of the database open.
        scan.reset();
    }
    return problem;
}

void RecordCache::insert(int k, long long pos, const std::vector<std::string>& values)
{
    std::string_view first;
    std::vector<std::string_view> rest;
    for (int n = 1; n <= m_fieldCount; ++n) {
        // Fields beyond the values given count as empty text, so that the new record still gets
        // its full set of spans.
        const std::string_view value =
            n <= static_cast<int>(values.size()) ? std::string_view(values[n - 1]) : "";
        if (keptIndex(n) == 0)
            first = value;
        else if (keptIndex(n) > 0)
            rest.push_back(value);
    }
    m_kept.insert(static_cast<std::size_t>(k) * m_restCount, rest);
    positionkeys::Row row;
    row.pos = pos;
    // The row goes in before setFirst(), which takes the end of the last run from count().
    m_rows.insert(m_rows.begin() + k, row);
    if (m_keptCount > 0) {
        // The records after the new one move one place along: it is in the
        // run of the record it pushed along (or the last), and then takes
        // its own text.
        for (int& start : m_runStarts) {
            // A run starting at k itself stays, so the first run still starts at 0. Inserting A at
            // k = 3 into runs A from 0 and B from 3 gives A from 0, A from 3 and B from 4.
            if (start > k)
                ++start;
        }
        if (m_runStarts.empty()) {
            m_runStarts.push_back(0);
            m_firsts.insert(0, {first});
        } else {
            setFirst(k, first);
        }
    }
    // The window is found by record number, and the numbers after k have changed.
    m_windowFirst = 0;
}

void RecordCache::setKeys(int first, const std::vector<long long>& to)
{
    // Order and numbering stay, so the window remains good. The keys from respace() leave out the
    // new row's, so they fit these places only before insert() adds it.
    for (std::size_t i = 0; i < to.size(); ++i)
        m_rows[first + i].pos = to[i];
}

void RecordCache::replace(int record, const std::vector<std::string>& values)
{
    // The test for 0 matters: m_windowRecords keeps its old count when the window is dropped, and
    // low record numbers would pass the other two tests.
    const bool inWindow =
        m_windowFirst > 0 && record >= m_windowFirst && record < m_windowFirst + m_windowRecords;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        if (keptIndex(n) == 0)
            setFirst(record - 1, values[i]);
        else if (keptIndex(n) > 0)
            m_kept.replace(static_cast<std::size_t>(record - 1) * m_restCount + keptIndex(n) - 1,
                           values[i]);
        // A short text lies both in the kept texts and in the window, so both are changed. Here i
        // counts from 0, so nothing is taken off.
        if (inWindow)
            m_window.replace(static_cast<std::size_t>(record - m_windowFirst) * m_fieldCount + i,
                             values[i]);
    }
}

void RecordCache::markDeleted(int record)
{
    const int index = record - m_windowFirst;
    // Outside the window there is nothing to change: the mark is read from the file along with its
    // block.
    if (m_windowFirst > 0 && index >= 0 && index < m_windowRecords)
        m_windowDeleted[index] = true;
}

void RecordCache::clear()
{
    m_rows.clear();
    m_runStarts.clear();
    m_firsts.clear();
    m_kept.clear();
    m_windowFirst = 0;
}

std::size_t RecordCache::runOf(int i) const
{
    // With starts 0, 3, 5, record index 4 finds the start 5 at place 2 and so is in run 1. There
    // has to be a run starting at 0, or the subtraction would go below zero.
    return static_cast<std::size_t>(std::upper_bound(m_runStarts.begin(), m_runStarts.end(), i) -
                                    m_runStarts.begin() - 1);
}

void RecordCache::setFirst(int i, std::string_view value)
{
    const std::size_t run = runOf(i);
    // A value that is not text is replaced even if its bytes are equal, so that the record reads
    // as text from now on.
    if (m_firsts.spans[run].isText && m_firsts.at(run) == value)
        return;
    const int start = m_runStarts[run];
    const int end = run + 1 < m_runStarts.size() ? m_runStarts[run + 1] : count();
    const auto after = static_cast<std::ptrdiff_t>(run + 1);
    // The records after i keep the run's text, in a run of their own.
    if (i + 1 < end) {
        // The copied span points at the same bytes, so splitting a run copies no text. Changing
        // index 14 in a run of 10 to 19 leaves 10 to 13, 14, and 15 to 19.
        m_runStarts.insert(m_runStarts.begin() + after, i + 1);
        m_firsts.spans.insert(m_firsts.spans.begin() + after, m_firsts.spans[run]);
    }
    if (i == start) {
        m_firsts.replace(run, value);
    } else {
        // Put in at the same place as the run for the records after i, and after it, so that it
        // ends up in front and the starts stay in order.
        m_runStarts.insert(m_runStarts.begin() + after, i);
        m_firsts.insert(run + 1, {value});
    }
}
