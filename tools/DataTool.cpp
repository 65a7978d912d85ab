/*
 * Reads the command line of vandrel-db, carries out import, export and schema here, and hands
 * check and search to their own modules. run() settles the command, its options, the number of
 * operands and the alias in that order, so the command functions get an alias already known to be
 * a plain name. Import checks the whole CSV, fills a staging file and then moves it to the
 * catalogue's name. Export and schema open the catalogue through CatalogueHandle.
 * describeProblem() gives the wording for store problems that the commands share.
 */
#include "DataTool.h"

#include "CatalogueCheck.h"
#include "CatalogueCsv.h"
#include "CatalogueSearch.h"
#include "Catalogues.h"
#include "DurableFiles.h"
#include "CatalogueHandle.h"
#include "Database.h"
#include "TemporaryNames.h"
#include "Text.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace datatool {

namespace {

constexpr std::string_view program = "vandrel-db: ";

// A problem with the input; line 0 when it is not tied to a line of the CSV.
struct ImportError
{
    int line = 0;
    std::string message;
};

// Prints the full usage after the complaint and returns 2, so a script can tell a mistyped command
// from bad data, which gives 1.
int usageError(std::ostream& err, const std::string& problem)
{
    err << program << problem << '\n' << usage();
    return exitUsageError;
}

// A hidden name that no catalogue has and that nothing takes for one; one
// left by a killed import is cleared away by the next start of the program.
std::string stagingFile(const std::string& target)
{
    // The staging file sits in the working directory, where the catalogue goes too: a rename or a
    // hard link works only within one file system.
    const QString path = temporarynames::pathFor(QDir(QStringLiteral(".")),
                                                 QFile::decodeName(target.c_str()),
                                                 QStringLiteral("part"));
    return QFile::encodeName(path).toStdString();
}

void removeStaging(const std::string& staging)
{
    // Failures are dropped on purpose: this is cleanup after the outcome is settled, and it must
    // not change what the import reports.
    std::string ignored;
    durable::remove(staging, ignored);
    durable::remove(staging + "-journal", ignored);
}

bool readFile(const std::string& path, std::string& bytes)
{
    std::error_code error;
    // Refuses directories and pipes before the stream is opened; on some systems a directory opens
    // and fails only when read.
    if (!fs::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // An empty file sets the fail bit of `content`, not of `file`; the function still returns true
    // with empty bytes and leaves the judgement to the CSV reader.
    std::ostringstream content;
    content << file.rdbuf();
    bytes = std::move(content).str();
    return true;
}

// Makes the new catalogue file `staging` for `alias` from the checked rows,
// all records in one transaction.
std::optional<ImportError> buildCatalogue(const std::string& staging, const std::string& alias,
                                          const exchange::CatalogueRows& rows, int& count)
{
    // Works in three steps: create the empty file with the CSV's fields, open it as a store, then
    // append the rows inside one unit. Returns nullopt on success. On failure the half-made file
    // stays where it is, and importCatalogue() removes it.
    std::string why;
    store::Problem problem;
    if (!Database::createFile(staging, rows.fields, why))
        return ImportError{0, "cannot create " + staging + ": " + why};
    const std::shared_ptr<Database> store = Database::openFile(alias, staging, problem);
    if (!store || !store->beginUnit())
        return ImportError{0, "cannot create " + staging};
    // addRows() walks the rows and reports the first trouble with its CSV line; the lambda ties it
    // to this store's append().
    const exchange::Added added = exchange::addRows(
        rows, [&store](const std::vector<std::string>& row) { return store->append(row); });
    count = added.added;
    if (added.fault) {
        // The unit is closed as failed before returning, so the rows appended so far are not kept.
        store->endUnit(false);
        return ImportError{added.fault.line, exchange::toolWords(added.fault)};
    }
    if (!store->endUnit(true))
        return ImportError{0, "cannot write " + staging};
    return std::nullopt;
}

bool moveIntoPlace(const std::string& staging, const std::string& target, bool replace)
{
    std::string why;
    // A journal that a killed process left beside the old file would be played
    // back into the new one when it is first opened: it goes first, its
    // removal flushed, so that no moment, even after a power cut, sees the new
    // file beside it.
    if (!durable::remove(target + "-journal", why))
        return false;
    // Here overwriting is what the user asked for, and the rename swaps the new file in under the
    // old name in one step.
    if (replace)
        return durable::rename(staging, target, true, why);
    // Unlike a rename, a link refuses a file that has appeared meanwhile.
    return durable::link(staging, target, why);
}

// Takes a number because Problem uses the same `found` and `expected` for counts, lengths and
// kinds. Any value other than Memo reads as text.
std::string kindName(long long kind)
{
    return kind == static_cast<long long>(FieldKind::Memo) ? "a memo" : "text";
}

} // namespace

// Returns a bare phrase without program name, path or line end, since callers set it after their
// own words, as in "cannot search X: ...".
std::string describeProblem(const store::Problem& problem)
{
    using store::Fault;
    const std::string record = "record " + std::to_string(problem.record);
    const std::string field = "field " + std::to_string(problem.field);
    // The colon belongs to the detail, so a problem without one ends cleanly and the cases can
    // append this unconditionally.
    const std::string detail = problem.detail.empty() ? "" : ": " + problem.detail;
    switch (problem.fault) {
    case Fault::None:
        return "no fault";
    case Fault::BadName:
        return "not a plain file name";
    case Fault::Missing:
        return "no such file";
    case Fault::CannotOpen:
        return "the file cannot be opened" + detail;
    case Fault::InUse:
        return "in use by another program";
    case Fault::Foreign:
        return "not an intact catalogue (foreign, damaged or of another format version)" + detail;
    case Fault::StaleJournal:
        return "the journal beside it belongs to another file; nothing was changed";
    // For this fault `record` holds the upper end of the expected range, not a faulty record: 120
    // gives "not numbered 1 to 120".
    case Fault::Numbering:
        return "the records are not numbered 1 to " + std::to_string(problem.record);
    case Fault::Order:
        return "the order of the records is damaged";
    case Fault::CannotUpgrade:
        return "the file is of an older format and could not be brought up to date" + detail;
    case Fault::Gap:
        return record + " is missing from its place in the order of the records";
    // Record 0 means that no single record is to blame: 7 gives "record 7 cannot be read", 0 gives
    // "the records cannot be read".
    case Fault::Unreadable:
        return (problem.record > 0 ? record : std::string("the records")) + " cannot be read" +
               detail;
    case Fault::NotText:
        return record + ", " + field + " is not text";
    case Fault::Unrecoverable:
        return "an unfinished change could not be rolled back";
    case Fault::FieldCount:
        return "its field table has " + std::to_string(problem.found) +
               " fields where the catalogue's layout has " + std::to_string(problem.expected);
    case Fault::FieldKind:
        return field + " is " + kindName(problem.found) + " where the catalogue's layout has " +
               kindName(problem.expected);
    case Fault::FieldLength:
        return field + " holds " + std::to_string(problem.found) +
               " bytes where the catalogue's layout holds " + std::to_string(problem.expected);
    // The field is given by number alone, because a name that is not GBK cannot be converted for
    // printing.
    case Fault::FieldName:
        return "the name of " + field + " is not GBK text";
    }
    return "unknown fault";
}

std::string usage()
{
    std::string text =
        "usage: vandrel-db import ALIAS FILE.csv [--replace]\n"
        "       vandrel-db export ALIAS > FILE.csv\n"
        "       vandrel-db schema ALIAS\n"
        "       vandrel-db check ALIAS\n"
        "       vandrel-db search ALIAS QUERY...\n"
        "       vandrel-db search all QUERY...\n"
        "       vandrel-db --help | --version\n"
        "ALIAS names the catalogue ALIAS.edb in the working directory; CSV files are\n"
        "read in UTF-8 or GBK and written in UTF-8. The program's catalogues:\n";
    // The list comes from the same table that searchAll() walks, so the help and the search name
    // the same catalogues in the same order.
    for (const catalogues::DatabaseName& database : catalogues::databaseNames())
        text += "  " + std::string(database.alias) + "  " + std::string(database.name) + '\n';
    return text + "search prints the entries in which every word of QUERY is found, as CSV:\n"
                  "record number, category, name, the field of the first hit and a snippet\n"
                  "around it. A word matches characters, simplified or traditional, in any\n"
                  "field, and pinyin (syllables or initials) in the category and the name.\n"
                  "search all searches every catalogue above, in that order, and puts the\n"
                  "alias first in each row, in a column named 数据库.\n"
                  "It exits with 0 when entries are found, 1 when none, 2 on an error.\n";
}

// The alias becomes part of a file name, so leaving out dots and slashes keeps it from pointing
// into another directory: "my-foods" passes, "../x" and "a.b" do not.
bool isPlainAlias(std::string_view alias)
{
    if (alias.empty() || alias.front() == '-')
        return false;
    // Explicit ranges do not depend on the locale, and the bytes of a non-ASCII character fall
    // outside them whether char is signed or not.
    for (char c : alias) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain)
            return false;
    }
    return true;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return usageError(err, "no command given");
    const std::string& command = args.front();
    if (command == "help" || command == "-h" || command == "--help") {
        out << usage();
        return exitOk;
    }
    if (command == "--version") {
        out << "vandrel-db (Vandrel) " VANDREL_VERSION "\n";
        return exitOk;
    }
    // Names outside this list stop here, which lets the end of the function treat whatever is left
    // as check.
    if (command != "import" && command != "export" && command != "schema" && command != "check" &&
        command != "search")
        return usageError(err, "unknown command '" + command + "'");

    bool replace = false;
    std::vector<std::string> operands;
    // Options may stand anywhere after the command, so "import foods a.csv --replace" and "import
    // --replace foods a.csv" are the same. A lone "-" is an operand; a longer argument starting
    // with "-" is refused as an unknown option, query words included.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--replace" && command == "import")
            replace = true;
        else if (args[i].size() > 1 && args[i].front() == '-')
            return usageError(err, "unknown option '" + args[i] + "' for " + command);
        else
            operands.push_back(args[i]);
    }
    if (command == "search") {
        if (operands.size() < 2)
            return usageError(err, "search takes an alias, or all, and a query");
    } else {
        // The count must match exactly, so a surplus operand is an error and not silently ignored.
        const std::size_t wanted = command == "import" ? 2 : 1;
        if (operands.size() != wanted)
            return usageError(err, command + " takes " +
                                       (wanted == 2 ? "an alias and a CSV file" : "an alias"));
    }
    const std::string& alias = operands.front();
    // "all" meets the rule for a plain alias as well, so "search all" passes here without an
    // exception.
    if (!isPlainAlias(alias))
        return usageError(err, "'" + alias + "' is not an alias: use letters, digits, _ and -");

    if (command == "import")
        return importCatalogue(alias, operands[1], replace, out, err);
    if (command == "export")
        return exportCatalogue(alias, out, err);
    if (command == "schema")
        return printSchema(alias, out, err);
    if (command == "search") {
        // The words of a query, however the shell split them.
        std::string query;
        // Operands from the second on are joined by single spaces: the arguments red and bean, or
        // one quoted "red bean", both give the query "red bean".
        for (std::size_t i = 1; i < operands.size(); ++i)
            query += (i > 1 ? " " : "") + operands[i];
        // Only search gives this word a special meaning; with the other commands it names the
        // catalogue all.edb.
        if (alias == allDatabases)
            return searchAll(query, out, err);
        return searchCatalogue(alias, query, out, err);
    }
    return checkCatalogue(alias, out, err);
}

int importCatalogue(const std::string& alias, const std::string& csvPath, bool replace,
                    std::ostream& out, std::ostream& err)
{
    const std::string target = databaseFile(alias);
    std::error_code error;
    // An early answer before any work is done. It does not settle the matter: a file that appears
    // after this point is caught by the link in moveIntoPlace().
    if (!replace && fs::exists(target, error)) {
        err << program << target << " exists already; add --replace to overwrite it\n";
        return exitDataError;
    }
    std::string bytes;
    if (!readFile(csvPath, bytes)) {
        err << program << "cannot read " << csvPath << '\n';
        return exitDataError;
    }
    // Every record is checked before the file is made.
    exchange::CatalogueRows rows;
    // The fault converts to true when there is one, so the branch runs only for a rejected CSV;
    // otherwise `rows` is filled and ready for buildCatalogue().
    if (const exchange::CsvFault fault = exchange::readCatalogueCsv(bytes, alias, rows)) {
        err << program << csvPath << ", line " << fault.line << ": " << exchange::toolWords(fault)
            << '\n';
        return exitDataError;
    }

    const std::string staging = stagingFile(target);
    int count = 0;
    // The target is touched only once the build has succeeded; until then an existing catalogue
    // keeps its contents, even with --replace.
    std::optional<ImportError> failure = buildCatalogue(staging, alias, rows, count);
    if (!failure && !moveIntoPlace(staging, target, replace))
        failure = ImportError{0, "cannot move " + staging + " to " + target};
    // Runs on success too. After a link the staging name is a second name for the finished file,
    // and removing it leaves the target in place; after a rename that name is already gone.
    removeStaging(staging);
    if (failure) {
        err << program;
        if (failure->line > 0)
            err << csvPath << ", line " << failure->line << ": ";
        err << failure->message << '\n';
        return exitDataError;
    }
    out << target << ": " << count << " records imported\n";
    return exitOk;
}

int exportCatalogue(const std::string& alias, std::ostream& out, std::ostream& err)
{
    CatalogueHandle store;
    if (!store.open(alias)) {
        err << program << "cannot open " << databaseFile(alias)
            << " as a catalogue: " << describeProblem(store.fileProblem()) << '\n';
        return exitDataError;
    }
    // Written only when complete, so a failure leaves no partial CSV behind.
    std::ostringstream csv;
    int count = 0;
    const exchange::ExportFault fault = exchange::writeCatalogueCsv(store, csv, count);
    // Each kind other than None returns from within the switch, so the buffered CSV reaches `out`
    // only after a complete export.
    switch (fault.kind) {
    case exchange::ExportFault::Kind::None:
        break;
    case exchange::ExportFault::Kind::FieldName:
        err << program << "the name of field " << fault.field << " is not GBK text\n";
        return exitDataError;
    case exchange::ExportFault::Kind::NotText:
        err << program << databaseFile(alias) << ", record " << fault.record << ", field "
            << fault.field << " (" << text::gbkToUtf8(fault.fieldName)
            << "): not GBK text, cannot be written as UTF-8\n";
        return exitDataError;
    case exchange::ExportFault::Kind::Damaged:
        // A damaged part reads as empty: no CSV is written from it.
        err << program << databaseFile(alias) << " is damaged: " << describeProblem(fault.damage)
            << '\n';
        return exitDataError;
    }
    // The flush brings a full disk or a closed pipe to light now. Without it the error could
    // surface after exitOk had been returned.
    out << csv.str() << std::flush;
    if (!out) {
        err << program << "cannot write the CSV\n";
        return exitDataError;
    }
    return exitOk;
}

// Reads the field table through an opened store, so a file that does not open as a catalogue gives
// a complaint and no partial listing.
int printSchema(const std::string& alias, std::ostream& out, std::ostream& err)
{
    CatalogueHandle store;
    if (!store.open(alias)) {
        err << program << "cannot open " << databaseFile(alias)
            << " as a catalogue: " << describeProblem(store.fileProblem()) << '\n';
        return exitDataError;
    }
    const std::vector<FieldDef> fields = store.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Numbers count from 1, as in the fault messages: index 0 prints as field 1. Names are
        // stored in GBK and converted for output.
        out << i + 1 << '\t' << text::gbkToUtf8(fields[i].name) << '\t'
            << (fields[i].kind == FieldKind::Text ? "text" : "memo") << '\t' << fields[i].maxLength
            << '\n';
    }
    return exitOk;
}

} // namespace datatool
