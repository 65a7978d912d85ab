#pragma once

#include "Damage.h"
#include "FieldDef.h"
#include "PositionKeys.h"
#include "Sqlite.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The memory copy of one database's records: the keys and the short text
// fields (categories, names) of every record, read in one walk over the index
// `records_shown`, and every field of a block of records around the one last
// read, with their deletion marks. Writes tell it what they changed, so that
// it stays current without reading again. Records are numbered from 1.
class RecordCache
{
public:
    // Makes the reads of a table with `fields` over `db`, which outlives the
    // cache's use of it.
    void prepare(sqlite::Connection& db, const std::vector<FieldDef>& fields);
    bool isPrepared() const { return m_estimate.isValid() && m_load.isValid() && m_block.isValid(); }

    // Reads the order and the short texts of every record. False when `stop`
    // is set before it starts, or, with the cause in `problem`, when the
    // records can't be read or their order is damaged; the copy is empty then.
    bool load(const std::atomic<bool>* stop, store::Problem& problem);
    // Reads the block of records from `first` on; the problem when it can't.
    store::Problem readWindow(int first);

    int count() const { return static_cast<int>(m_rows.size()); }
    const std::vector<positionkeys::Row>& rows() const { return m_rows; }
    long long key(int record) const { return m_rows[record - 1].pos; }

    // Field n of `record`, both in range; empty, with the damage in
    // `problem`, when it can't be read or is not text.
    std::string_view field(int record, int n, store::Problem& problem);
    // The deletion mark of `record`, in range; false, with the damage in
    // `problem`, when it can't be read.
    bool isDeleted(int record, store::Problem& problem);
    // The bytes that the short texts scan() gives lie in, all but the first
    // (a category, kept once for each run), for whoever would keep them
    // without a copy: they stay as they are while held.
    std::shared_ptr<const std::string> sharedTexts() const { return m_kept.bytes; }
    // Fields 1 .. `fields` of every record in order; see Database::scanFields.
    store::Problem scan(int fields, const std::function<bool(int, const std::string_view*)>& visit);

    // A row written with key `pos` before row k (0 .. count()).
    void insert(int k, long long pos, const std::vector<std::string>& values);
    // Rows from `first` on now have the keys `to`.
    void setKeys(int first, const std::vector<long long>& to);
    // Fields 1 .. values.size() of `record` were overwritten.
    void replace(int record, const std::vector<std::string>& values);
    void markDeleted(int record);
    // Every record was removed.
    void clear();

private:
    // Eight bytes: a large catalogue has a few hundred thousand, and each
    // page of them is memory touched for the first time when it is read.
    // SQLite keeps no value longer than the 31 bits of its length.
    struct Span
    {
        std::uint32_t offset = 0;
        std::uint32_t length : 31 = 0;
        std::uint32_t isText : 1 = 1;
    };
    // Texts stored back to back, each found through its span. The bytes are
    // only ever appended to, never changed in place, so that whoever holds
    // them (sharedTexts) keeps its places in them while writes go on; packing
    // and clearing start new bytes.
    struct Texts
    {
        std::shared_ptr<std::string> bytes = std::make_shared<std::string>();
        std::vector<Span> spans;
        // Bytes given up by spans replaced since the texts were last packed;
        // counted again for each span that shared them.
        std::size_t unused = 0;
        void clear();
        void add(std::string_view value, bool isText);
        // Spans for `values` (texts all), from span `at` on.
        void insert(std::size_t at, const std::vector<std::string_view>& values);
        void replace(std::size_t span, std::string_view value);
        std::string_view at(std::size_t span) const
        {
            return std::string_view(*bytes).substr(spans[span].offset, spans[span].length);
        }
    };

    // The texts of all fields of `record`, from the window of records read
    // with it, and its place there in `index`; nullptr outside the records,
    // or, with the damage in `problem`, when the read fails.
    const Texts* windowFor(int record, int& index, store::Problem& problem);
    int keptIndex(int field) const { return m_keptIndex[field]; }
    // The run of first short texts that record i (0-based) is in.
    std::size_t runOf(int i) const;
    // Record i's first short text is now `value`.
    void setFirst(int i, std::string_view value);

    sqlite::Connection* m_db = nullptr;
    int m_fieldCount = 0;

    std::vector<positionkeys::Row> m_rows; // record n is m_rows[n - 1]
    std::vector<int> m_keptIndex;          // [field]: its place among the short texts, or -1
    int m_keptCount = 0;
    // The first short text by runs of records: a catalogue's categories come
    // in long runs, and a span for each run is far less memory than one for
    // each record. Run r holds the records from m_runStarts[r] (0-based) to
    // the next run's start; its text is m_firsts' span r. Two runs side by
    // side may hold the same text after writes.
    std::vector<int> m_runStarts;
    Texts m_firsts;
    // Per record in order, one span for each short text field after the
    // first: an insertion moves them along with the rows.
    int m_restCount = 0;
    Texts m_kept;

    // Every field of up to blockSize records from m_windowFirst on, and
    // their deletion marks.
    static constexpr int blockSize = 256;
    Texts m_window;
    std::vector<char> m_windowDeleted;
    int m_windowFirst = 0; // 0: none read
    int m_windowRecords = 0;

    sqlite::Statement m_estimate;
    sqlite::Statement m_load;
    sqlite::Statement m_block;
    std::vector<sqlite::Statement> m_scans; // [k]: fields 1 .. k of every record
};
