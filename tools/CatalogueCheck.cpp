/*
 * Runs the store's check on one catalogue file and words what it finds for a terminal.
 * checkCatalogue() turns the alias into a path, stops early when no regular file is there, and
 * otherwise prints one line per fault through describeFault(), then a count. That helper gives the
 * reason alone, and the caller puts the path in front. A missing file is reported on `err`, while
 * faults are the command's result and go to `out`; both end in exitDataError.
 */
#include "CatalogueCheck.h"

#include "DataTool.h"
#include "FileCheck.h"
#include "Text.h"

#include <filesystem>
#include <sqlite3.h>

namespace datatool {

namespace {

// TEXT and BLOB values both count as text in the check, so of SQLite's five storage types NULL is
// what remains for the default.
const char* valueKind(int type)
{
    switch (type) {
    case SQLITE_INTEGER:
        return "an integer";
    case SQLITE_FLOAT:
        return "a real number";
    default:
        return "NULL";
    }
}

std::string describeFault(const store::CheckFault& fault, const std::string& path)
{
    using Kind = store::CheckFault::Kind;
    // Both prefixes are built before the kind is known; faults of the file as a whole leave them
    // unused.
    const std::string record = "record " + std::to_string(fault.record);
    const std::string where = record + ", field " + std::to_string(fault.field) + " (" +
                              text::gbkToUtf8(fault.fieldName) + ")";
    switch (fault.kind) {
    case Kind::StaleJournal:
        return "the journal " + path +
               "-journal belongs to another file; opening the "
               "catalogue would write that file's pages into it";
    case Kind::PendingJournal:
        return "an unfinished change waits in " + path +
               "-journal; the next program to open the catalogue rolls it back";
    case Kind::CannotOpen:
        return "cannot be opened";
    case Kind::NotSqlite:
        return "not readable as an SQLite database: " + fault.detail;
    case Kind::Integrity:
        return "integrity check: " + fault.detail;
    case Kind::IntegrityNotRun:
        return "integrity check could not run: " + fault.detail;
    case Kind::NotCatalogue:
        return "not a catalogue: " + describeProblem(fault.problem);
    case Kind::RecordsUnreadable:
        return "the records cannot be read: " + fault.detail;
    case Kind::ReadingFailed:
        return "reading the records failed: " + fault.detail;
    case Kind::OutOfSequence:
        return record + ": number out of sequence, " + std::to_string(fault.expected) + " expected";
    case Kind::NotText:
        return where + ": " + valueKind(fault.valueType) + " where text belongs";
    case Kind::TooLong:
        return where + ": " + std::to_string(fault.bytes) + " bytes, more than its maximum of " +
               std::to_string(fault.maxLength);
    case Kind::NotGbk:
        return where + ": not GBK text";
    }
    return "unknown fault";
}

} // namespace

int checkCatalogue(const std::string& alias, std::ostream& out, std::ostream& err)
{
    const std::string path = databaseFile(alias);
    std::error_code error;
    // With the error_code overload a failed lookup gives false instead of throwing, and a
    // directory is refused too.
    if (!std::filesystem::is_regular_file(path, error)) {
        err << "vandrel-db: " << path << ": no such file\n";
        return exitDataError;
    }

    const store::CheckResult checked = store::checkCatalogueFile(path, alias);
    for (const store::CheckFault& fault : checked.faults)
        out << path << ": " << describeFault(fault, path) << '\n';
    if (!checked.faults.empty()) {
        out << checked.faults.size() << (checked.faults.size() == 1 ? " fault\n" : " faults\n");
        return exitDataError;
    }
    out << "ok: " << checked.records << " records";
    // An older format is no fault: the note joins the ok line and the exit code stays 0.
    if (checked.older)
        out << ", in the older file format; the program brings it up to date when it opens it";
    out << '\n';
    return exitOk;
}

} // namespace datatool
