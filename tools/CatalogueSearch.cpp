#include "CatalogueSearch.h"

#include "CatalogueReader.h"
#include "CsvWriter.h"
#include "DataTool.h"
#include "FullTextIndex.h"
#include "FullTextQuery.h"
#include "FullTextSearch.h"
#include "Snippet.h"
#include "Text.h"

#include <limits>
#include <map>
#include <sstream>

namespace datatool {

namespace {

// A file written meanwhile (the program saving an entry) is read again.
constexpr int attempts = 3;

std::string utf8(std::string_view gbk)
{
    return text::gbkToUtf8(gbk);
}

int cannotSearch(std::ostream& err, const std::string& path, const std::string& why)
{
    err << "vandrel-db: cannot search " << path << ": " << why << '\n';
    return exitUsageError;
}

} // namespace

int searchCatalogue(const std::string& alias, const std::string& query, std::ostream& out,
                    std::ostream& err)
{
    const FullTextQuery parsed(text::isValidUtf8(query) ? text::utf8ToGbk(query) : query);
    if (parsed.isEmpty()) {
        err << "vandrel-db: the query is empty\n" << usage();
        return exitUsageError;
    }
    const std::string path = databaseFile(alias);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const FullTextIndex::Built built = FullTextIndex::build(path);
        if (!built.index)
            return cannotSearch(err, path, describeProblem(built.problem));
        const FullTextIndex& index = *built.index;
        const fulltext::Result result =
            fulltext::search(index, parsed, std::numeric_limits<int>::max());
        std::ostringstream csv;
        CsvWriter writer(csv);
        const std::vector<FieldDef>& fields = index.fields();
        auto fieldName = [&](int n) {
            return n <= index.fieldCount() ? utf8(fields[n - 1].name) : std::string();
        };
        writer.writeRecord({"记录号", fieldName(1), fieldName(2), "字段", "摘录"});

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
                return cannotSearch(err, path, describeProblem(reader.problem()));
            if (!(reader.stamp() == index.stamp()))
                continue;
        }
        for (const fulltext::Entry& entry : result.entries) {
            const std::vector<std::string>& values = texts[entry.record];
            const fulltext::FieldHits& first = entry.fields.front();
            const fulltext::Snippet shown =
                fulltext::snippet(text::toQString(values[first.field - 1]), first.spans.front());
            writer.writeRecord({std::to_string(entry.record), values.empty() ? "" : utf8(values[0]),
                                values.size() < 2 ? "" : utf8(values[1]), fieldName(first.field),
                                shown.text.toStdString()});
        }
        out << csv.str() << std::flush;
        if (!out) {
            err << "vandrel-db: cannot write the CSV\n";
            return exitUsageError;
        }
        return result.entries.empty() ? exitDataError : exitOk;
    }
    return cannotSearch(err, path, "it was written to while being searched; try again");
}

} // namespace datatool
