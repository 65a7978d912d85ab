#pragma once

#include "Damage.h"
#include "FieldDef.h"
#include "FileStamp.h"
#include "RecordCache.h"
#include "Sqlite.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One open database file: its connection, field definitions, records and
// position. Records are rows of the table `records` in the order of their key
// `pos` (see PositionKeys.h). Record n is the n-th row by `pos`.
//
// At open, one walk over the index `records_shown`, which holds the keys and
// the short text fields (categories, names), reads them for every record into
// memory (see RecordCache.h): the tree, searches and record numbers then cost
// no reads. The long memo texts and the deletion marks are read a block of
// records at a time, when needed. No read lock is held between calls, and
// writes keep the copies in memory current.
class Database
{
public:
    // On failure `why` tells the cause.
    static bool createFile(const std::string& path, const std::vector<FieldDef>& fields,
                           std::string& why);
    // nullptr, with the cause in `why`, for a missing, damaged, foreign or
    // locked file, and for one whose reading was given up because `stop` was set.
    static std::shared_ptr<Database> openFile(const std::string& alias, const std::string& path,
                                              store::Problem& why,
                                              const std::atomic<bool>* stop = nullptr);

    const std::string& alias() const { return m_alias; }
    // The file's stamp just before its records were read (after an upgrade
    // of an older file, once that is written).
    const FileStamp& readStamp() const { return m_readStamp; }
    const std::vector<FieldDef>& fields() const { return m_fields; }
    int count() const { return m_cache.count(); }
    int position() const { return m_position; }
    void setPosition(int n);

    std::string_view readField(int n);
    // Fields 1 .. `fields` of every record in order, from memory when they are
    // all short texts; `visit` gets the record number and the values (valid
    // until it returns) and returns false to stop. A record missing from its
    // place, a value that is not text or a read that fails is damage.
    bool scanFields(int fields, const std::function<bool(int, const std::string_view*)>& visit);
    // The same, leaving the damage found unreported and unmarked: for a thread
    // that reads a catalogue nobody shows yet.
    store::Problem walkFields(int fields,
                              const std::function<bool(int, const std::string_view*)>& visit);
    // The bytes most short texts given by both lie in; see RecordCache::sharedTexts.
    std::shared_ptr<const std::string> sharedTexts() const { return m_cache.sharedTexts(); }
    bool isDeleted();

    bool append(const std::vector<std::string>& values);
    // Frees record f (1 .. count() + 1): records f .. N move one place towards
    // the end, and the new record f holds a copy of the old one's texts (no
    // texts when f is count() + 1). Stays on record f.
    bool openGap(int f);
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
    // Counts down to a failing write; see CatalogueHandle::failWriteAfter.
    static int faultCountdown;

private:
    Database() = default;
    bool prepare();
    bool upgradeFromVersion1();
    // Reads the records into memory again after they changed under the copy
    // (a rolled-back unit); damage when that fails.
    void reloadRows();
    bool fits(const std::vector<std::string>& values);
    // Writes a new row before row k (0 .. count()) and keeps it in memory.
    bool insertRow(int k, const std::vector<std::string>& values);
    // Spreads the keys of the rows around k apart to make room before row k,
    // and gives the new row's key.
    bool respace(int k, long long& pos);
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
    FileStamp m_readStamp;
    int m_position = 0;

    RecordCache m_cache;

    sqlite::Statement m_insert;
    std::vector<sqlite::Statement> m_update; // [k]: overwrite fields 1 .. k
    sqlite::Statement m_markDeleted;
    sqlite::Statement m_move;

    int m_unitDepth = 0;
    bool m_unitFailed = false;
    std::string m_lastError;
    std::string m_damage;
    store::Problem m_damageProblem;
    store::Problem m_loadProblem;              // why the records could not be read last
    const std::atomic<bool>* m_stop = nullptr; // set while openFile() may be told to give up
    std::uint64_t m_generation = 0;
};
