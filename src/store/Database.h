#pragma once

#include "RecordStore.h"
#include "Sqlite.h"

#include <string>
#include <vector>

// One open database file: its connection, field definitions, record count and
// position. Records are rows of the table `records`, numbered 1 .. N in the key
// `recno`; the numbers are kept dense by every write.
class Database
{
public:
    static bool createFile(const std::string& path, const std::vector<FieldDef>& fields);
    // nullptr for a missing, damaged or foreign file.
    static std::shared_ptr<Database> openFile(const std::string& alias, const std::string& path);

    const std::string& alias() const { return m_alias; }
    const std::vector<FieldDef>& fields() const { return m_fields; }
    int count() const { return m_count; }
    int position() const { return m_position; }
    void setPosition(int n);

    std::string readField(int n);
    bool isDeleted();

    bool append(const std::vector<std::string>& values);
    bool modify(const std::vector<std::string>& values);
    bool markDeleted();
    bool pack();
    bool zap();

    // Groups several statements into one atomic unit; units nest.
    bool beginUnit();
    bool endUnit(bool commit);

private:
    struct Row;

    Database() = default;
    bool prepare();
    bool fits(const std::vector<std::string>& values) const;
    // The buffered record at the position, nullptr outside the records.
    Row* loadRow();
    void fillFrom(int first);
    void invalidateRow();
    void reloadCount();
    [[noreturn]] void damaged(const std::string& what) const;

    std::string m_alias;
    sqlite::Connection m_db;
    std::vector<FieldDef> m_fields;
    int m_count = 0;
    int m_position = 0;

    // Records are read a block at a time into reused buffers, so that a walk in
    // either direction costs one query per block and no read lock is held
    // between calls.
    struct Row
    {
        bool deleted = false;
        std::vector<std::string> values;
        std::vector<bool> isText;
    };
    static constexpr int blockSize = 256;
    sqlite::Statement m_cursor;
    std::vector<Row> m_rows;
    int m_firstRow = 0; // record number of m_rows[0]
    int m_rowCount = 0; // rows of m_rows that hold records

    sqlite::Statement m_insert;
    std::vector<sqlite::Statement> m_update; // [k]: overwrite fields 1 .. k
    sqlite::Statement m_markDeleted;

    int m_unitDepth = 0;
    bool m_unitFailed = false;
};
