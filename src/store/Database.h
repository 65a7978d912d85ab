#pragma once

#include "Damage.h"
#include "FieldDef.h"
#include "Sqlite.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One open database file: its connection, field definitions, record count and
// position. Records are rows of the table `records`, numbered 1 .. N in the key
// `recno`; the numbers are kept dense by every write.
class Database
{
public:
    // On failure `why` tells the cause.
    static bool createFile(const std::string& path, const std::vector<FieldDef>& fields,
                           std::string& why);
    // nullptr, with the cause in `why`, for a missing, damaged, foreign or
    // locked file.
    static std::shared_ptr<Database> openFile(const std::string& alias, const std::string& path,
                                              store::Problem& why);

    const std::string& alias() const { return m_alias; }
    const std::vector<FieldDef>& fields() const { return m_fields; }
    int count() const { return m_count; }
    int position() const { return m_position; }
    void setPosition(int n);

    std::string_view readField(int n);
    // Fields 1 .. `fields` of every record in order, straight from the file
    // and without the cache; `visit` gets the record number and the values
    // (valid until it returns) and returns false to stop. A record out of
    // sequence, a value that is not text or a read that fails is damage.
    bool scanFields(int fields, const std::function<bool(int, const std::string_view*)>& visit);
    bool isDeleted();

    bool append(const std::vector<std::string>& values);
    bool modify(const std::vector<std::string>& values);
    bool markDeleted();
    bool pack();
    bool zap();

    // Groups several statements into one atomic unit; units nest.
    bool beginUnit();
    bool endUnit(bool commit);

    const std::string& lastError() const { return m_lastError; }
    const std::string& damage() const { return m_damage; }
    const store::Problem& damageProblem() const { return m_damageProblem; }
    std::uint64_t generation() const { return m_generation; }
    // Counts down to a failing write; see RecordStore::failWriteAfter.
    static int faultCountdown;

private:
    struct Block;

    Database() = default;
    bool prepare();
    bool fits(const std::vector<std::string>& values);
    // The block that holds field n of the position, read when needed, and the
    // position's index in it; nullptr outside the records.
    Block* blockFor(int n, int& index);
    bool readBlock(std::size_t block);
    void dropCache();
    bool reloadCount();
    bool renumberOneByOne();
    // True when this write must fail: a test fault is due. Sets lastError().
    bool faultDue();
    bool failed(const std::string& why);
    // The records may have changed: a new generation.
    void touch();
    // Marks the database damaged (once) and tells the damage handler.
    void damaged(const store::Problem& problem);
    // False, with the damage as the cause, once the database is damaged.
    bool writable();

    std::string m_alias;
    sqlite::Connection m_db;
    std::vector<FieldDef> m_fields;
    int m_count = 0;
    int m_position = 0;

    // Records are read a block at a time. The short text fields (categories,
    // names) of every block read are kept, so that searches and tree builds run
    // from memory; the long memo texts are kept for the last block read only.
    // No read lock is held between calls, and writes keep both copies current.
    struct Span
    {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
        bool isText = true;
    };
    struct Block
    {
        std::string bytes;
        std::vector<Span> spans; // one per field of each record
        std::vector<char> deleted;
        std::size_t unused = 0; // bytes no span refers to any more
        int records() const { return static_cast<int>(deleted.size()); }
        void clear();
        void add(std::string_view value, bool isText);
        void replace(std::size_t span, std::string_view value);
    };
    static constexpr int blockSize = 256;
    bool isKept(int field) const { return m_fields[field - 1].kind == FieldKind::Text; }
    sqlite::Statement m_cursor;
    std::vector<Block> m_kept;  // by block number; empty until read
    Block m_window;             // every field of block m_windowBlock
    long m_windowBlock = -1;

    sqlite::Statement m_insert;
    std::vector<sqlite::Statement> m_update; // [k]: overwrite fields 1 .. k
    sqlite::Statement m_markDeleted;
    std::vector<sqlite::Statement> m_scans; // [k]: fields 1 .. k of every record

    int m_unitDepth = 0;
    bool m_unitFailed = false;
    std::string m_lastError;
    std::string m_damage;
    store::Problem m_damageProblem;
    store::Problem m_countProblem; // why the last reloadCount() failed
    std::uint64_t m_generation = 0;
};
