#pragma once

#include "Damage.h"
#include "FieldDef.h"
#include "FileStamp.h"
#include "Sqlite.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Reads every record of a catalogue file straight through, on a connection of
// its own that can't write, so that it can run on another thread while the
// program goes on with the file open. Unlike the store it changes nothing:
// it neither brings an older file up to date (it reads it as it is) nor
// rolls back an unfinished change (such a file is refused until the store
// has opened it once).
class CatalogueReader final
{
public:
    // `visit` gets the record number (1 ..), the number of records and the
    // fields' values (valid until it returns), and returns false to stop.
    using Visit = std::function<bool(int record, int total, const std::string_view* values)>;

    // Reads the file's field definitions and then every record in order, all
    // in one read transaction: no commit can come in between. False, with
    // the cause in problem(), for a missing, foreign, locked or damaged file
    // (a field table that differs from its alias's layout included) or a
    // value that is not text; false with stopped() when `*stop` was set.
    bool read(const std::string& path, const Visit& visit, const std::atomic<bool>* stop = nullptr);

    const std::vector<FieldDef>& fields() const { return m_fields; }
    // The file as it was read: taken while no commit could change it.
    const FileStamp& stamp() const { return m_stamp; }
    const store::Problem& problem() const { return m_problem; }
    bool stopped() const { return m_stopped; }

private:
    bool readFields(const std::string& alias);
    bool readRecords(const Visit& visit, const std::atomic<bool>* stop);
    bool fail(store::Fault fault, long long record = 0, int field = 0);

    sqlite::Connection m_db;
    std::vector<FieldDef> m_fields;
    int m_version = 0;
    FileStamp m_stamp;
    store::Problem m_problem;
    bool m_stopped = false;
};
