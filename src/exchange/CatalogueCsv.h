#pragma once

#include "CsvReader.h"
#include "Damage.h"
#include "FieldDef.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class CatalogueHandle;

// Catalogues to and from CSV files: one reading, checking and writing for the
// data tool and the program alike. A CSV file's first row names the fields;
// the file is UTF-8 (with or without a byte order mark) or GBK, and is
// written as UTF-8.
namespace exchange {

// What is wrong with a CSV file, on its 1-based line.
struct CsvFault
{
    enum class Kind
    {
        None,
        Encoding,    // bytes that are neither UTF-8 nor GBK
        Syntax,      // malformed CSV: see `syntax`
        NoHeader,    // nothing in the file
        HeaderWidth, // the header has `found` fields, the catalogue takes `expected`
        RecordWidth, // the record has `found` fields, the header `expected`
        TooLong,     // field `field` is `found` bytes in GBK, more than `expected`
        Unstorable,  // the store refused the record
    };
    Kind kind = Kind::None;
    int line = 0;
    CsvReader::Fault syntax = CsvReader::Fault::None;
    std::size_t found = 0;
    std::size_t expected = 0;
    int field = 0;         // 1-based
    std::string fieldName; // GBK
    std::string catalogue; // the alias read for

    explicit operator bool() const { return kind != Kind::None; }
};

// The data tool's words, in English, without the line.
std::string toolWords(const CsvFault& fault);
// The program's words, in Chinese (UTF-8), without the line.
std::string userWords(const CsvFault& fault);

// The records of a CSV file for one catalogue, every one checked.
struct CatalogueRows
{
    // The fields of the catalogue, named as the header names them.
    std::vector<FieldDef> fields;
    // GBK, as many values as fields, each within its field's length.
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines; // the line each row starts on
};

// Reads and checks the whole file for catalogue `alias` (see
// catalogues::schemaFor): the encoding, the CSV, a header row of as many
// fields as the catalogue has, and every record as wide as the header, each
// text within its field's length. The first fault found is given, and `rows`
// is then incomplete.
CsvFault readCatalogueCsv(std::string_view fileBytes, std::string_view alias, CatalogueRows& rows);

// Categories and names, as entryKey() makes them.
using EntryKeys = std::unordered_set<std::string>;
std::string entryKey(std::string_view category, std::string_view name);

// Told the number of rows done so far, now and then; false stops the adding.
using Progress = std::function<bool(int done)>;

struct Added
{
    int added = 0;
    int skipped = 0;
    bool stopped = false; // progress said stop
    CsvFault fault = {};  // Unstorable, when `append` refused a row
};

// Hands the rows, in order, to `append`. With `existing`, a row whose
// category and name are in it is passed over and counted, and each row added
// joins it, so that the file's own repetitions are passed over too.
Added addRows(const CatalogueRows& rows,
              const std::function<bool(const std::vector<std::string>&)>& append,
              EntryKeys* existing = nullptr, const Progress& progress = {});

// How rows join an open catalogue.
enum class Mode
{
    Append,  // after its records, passing over the category and name it has
    Replace, // in place of all its records
};

struct Imported
{
    Added added;
    std::string error; // why the catalogue could not be written; empty when it was
};

// Adds `rows` to the catalogue open in `store`, in one transaction: all of
// them (less those passed over) or, when progress stops it or a write fails,
// none, and the catalogue stays as it was.
Imported importRows(CatalogueHandle& store, const CatalogueRows& rows, Mode mode,
                    const Progress& progress = {});

// What keeps a catalogue from being written as CSV.
struct ExportFault
{
    enum class Kind
    {
        None,
        FieldName, // the name of field `field` is not GBK text
        NotText,   // field `field` of record `record` is not GBK text
        Damaged,   // the file turned out damaged while read: see `damage`
    };
    Kind kind = Kind::None;
    int field = 0;         // 1-based
    std::string fieldName; // GBK
    int record = 0;
    store::Problem damage;

    explicit operator bool() const { return kind != Kind::None; }
};

// Writes the live records of the catalogue open in `store` as UTF-8 CSV,
// the header first, records ending in CR LF; counts them in `count`. Nothing
// written to `out` is any good after a fault.
ExportFault writeCatalogueCsv(CatalogueHandle& store, std::ostream& out, int& count);

// The program's words for an export fault, in Chinese (UTF-8).
std::string userWords(const ExportFault& fault);

} // namespace exchange
