#pragma once

#include "Damage.h"

#include <cstddef>
#include <string>
#include <vector>

namespace store {

// One thing a whole check of a catalogue file found wrong, apart from its
// wording, so that the program and the data tool can each say it in their
// own language.
struct CheckFault
{
    enum class Kind
    {
        StaleJournal,      // the journal beside the file belongs to another file
        PendingJournal,    // an unfinished change waits in the journal beside it
        CannotOpen,        // SQLite can't open the file
        NotSqlite,         // not readable as an SQLite database (detail)
        Integrity,         // a line of SQLite's integrity check (detail)
        IntegrityNotRun,   // the integrity check could not run (detail)
        NotCatalogue,      // the store refuses to open it, or its field table (problem)
        RecordsUnreadable, // the records can't be read at all (detail)
        ReadingFailed,     // the reading of the records broke off (detail)
        OutOfSequence,     // an older file's record `record` where `expected` belonged
        NotText,           // field `field` of record `record` holds a `valueType` value
        TooLong,           // field `field` of record `record` is `bytes` long, over `maxLength`
        NotGbk,            // field `field` of record `record` is not GBK text
    };
    Kind kind = Kind::CannotOpen;
    std::string detail; // SQLite's own words
    Problem problem;
    long long record = 0;
    long long expected = 0;
    int field = 0;
    std::string fieldName; // GBK
    int valueType = 0;     // SQLITE_INTEGER, SQLITE_FLOAT or SQLITE_NULL
    std::size_t bytes = 0;
    int maxLength = 0;
};

struct CheckResult
{
    std::vector<CheckFault> faults;
    int records = 0;
    bool older = false; // the file is of the older format
};

// Checks the catalogue file at `path`, whose alias is `alias`, whole and
// without changing it: no journal beside it, SQLite's integrity check, that
// the store opens it as a catalogue, its field table that of the alias's
// layout (an older file is walked by its numbers rather than brought up to
// date), and that
// every field of every record is text, valid GBK, within its field's length.
CheckResult checkCatalogueFile(const std::string& path, const std::string& alias);

// The program's own (Chinese) wording of a fault.
std::string describe(const CheckFault& fault);

} // namespace store
