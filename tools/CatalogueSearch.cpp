#include "CatalogueSearch.h"

#include "CatalogueReader.h"
#include "Catalogues.h"
#include "CsvWriter.h"
#include "DataTool.h"
#include "FullTextIndex.h"
#include "FullTextQuery.h"
#include "FullTextSearch.h"
#include "Snippet.h"
#include "Text.h"

#include <filesystem>
#include <limits>
#include <map>
#include <sstream>

namespace datatool {

namespace {

// A file written meanwhile (the program saving an entry) is read again.
constexpr int attempts = 3;

using Row = std::vector<std::string>;

// The CSV rows of one file's hits, header first, or why it can't be searched.
struct Searched
{
    std::vector<Row> rows;
    std::string problem;
};

std::string utf8(std::string_view gbk)
{
    return text::gbkToUtf8(gbk);
}

FullTextQuery parse(const std::string& query)
{
    return FullTextQuery(text::isValidUtf8(query) ? text::utf8ToGbk(query) : query);
}

int emptyQuery(std::ostream& err)
{
    err << "vandrel-db: the query is empty\n" << usage();
    return exitUsageError;
}

int cannotSearch(std::ostream& err, const std::string& path, const std::string& why)
{
    err << "vandrel-db: cannot search " << path << ": " << why << '\n';
    return exitUsageError;
}

Searched searchFile(const std::string& path, const FullTextQuery& query)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const FullTextIndex::Built built = FullTextIndex::build(path);
        if (!built.index)
            return {{}, describeProblem(built.problem)};
        const FullTextIndex& index = *built.index;
        const fulltext::Result result =
            fulltext::search(index, query, std::numeric_limits<int>::max());
        const std::vector<FieldDef>& fields = index.fields();
        auto fieldName = [&](int n) {
            return n <= index.fieldCount() ? utf8(fields[n - 1].name) : std::string();
        };
        Searched searched;
        searched.rows.push_back({"记录号", fieldName(1), fieldName(2), "字段", "摘录"});

        // The texts shown, read from the same version of the file as the index.
        std::map<int, std::vector<std::string>> texts;
        auto next = result.entries.begin();
        if (next != result.entries.end()) {
            CatalogueReader reader;
            const bool read =
                reader.read(path, [&](int record, int, const std::string_view* values) {
                    if (record == next->record) {
                        texts[record].assign(values, values + index.fieldCount());
                        ++next;
                    }
                    return next != result.entries.end();
                });
            if (!read)
                return {{}, describeProblem(reader.problem())};
            if (!(reader.stamp() == index.stamp()))
                continue;
        }
        for (const fulltext::Entry& entry : result.entries) {
            const std::vector<std::string>& values = texts[entry.record];
            const fulltext::FieldHits& first = entry.fields.front();
            const fulltext::Snippet shown =
                fulltext::snippet(text::toQString(values[first.field - 1]), first.spans.front());
            searched.rows.push_back({std::to_string(entry.record),
                                     values.empty() ? "" : utf8(values[0]),
                                     values.size() < 2 ? "" : utf8(values[1]),
                                     fieldName(first.field), shown.text.toStdString()});
        }
        return searched;
    }
    return {{}, "it was written to while being searched; try again"};
}

// Writes the rows, header first, all at once; 0 when there are hits, 1 when none.
int writeCsv(const std::vector<Row>& rows, std::ostream& out, std::ostream& err)
{
    std::ostringstream csv;
    CsvWriter writer(csv);
    for (const Row& row : rows)
        writer.writeRecord(row);
    out << csv.str() << std::flush;
    if (!out) {
        err << "vandrel-db: cannot write the CSV\n";
        return exitUsageError;
    }
    return rows.size() > 1 ? exitOk : exitDataError;
}

} // namespace

int searchCatalogue(const std::string& alias, const std::string& query, std::ostream& out,
                    std::ostream& err)
{
    const FullTextQuery parsed = parse(query);
    if (parsed.isEmpty())
        return emptyQuery(err);
    const std::string path = databaseFile(alias);
    const Searched searched = searchFile(path, parsed);
    if (!searched.problem.empty())
        return cannotSearch(err, path, searched.problem);
    return writeCsv(searched.rows, out, err);
}

int searchAll(const std::string& query, std::ostream& out, std::ostream& err)
{
    const FullTextQuery parsed = parse(query);
    if (parsed.isEmpty())
        return emptyQuery(err);
    // The files' own names of the category and the name differ (the two foods
    // of the table); one header takes those of the program's catalogues.
    const std::vector<FieldDef> schema = catalogues::personalSchema();
    std::vector<Row> rows = {
        {"数据库", "记录号", utf8(schema[0].name), utf8(schema[1].name), "字段", "摘录"}};
    bool failed = false;
    for (const catalogues::DatabaseName& database : catalogues::databaseNames()) {
        const std::string alias(database.alias);
        const std::string path = databaseFile(alias);
        // As in the search window: a catalogue that isn't there (the personal
        // one before the program's first start) has nothing to find, and the
        // others are still searched. A damaged one fails the whole search.
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error) {
            err << "vandrel-db: " << path << ": no such file, not searched\n";
            continue;
        }
        Searched searched = searchFile(path, parsed);
        if (!searched.problem.empty()) {
            cannotSearch(err, path, searched.problem);
            failed = true;
            continue;
        }
        for (auto row = searched.rows.begin() + 1; row != searched.rows.end(); ++row) {
            row->insert(row->begin(), alias);
            rows.push_back(std::move(*row));
        }
    }
    if (failed)
        return exitUsageError;
    return writeCsv(rows, out, err);
}

} // namespace datatool
