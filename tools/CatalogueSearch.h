#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace datatool {

// The alias that stands for every database in a search.
inline constexpr std::string_view allDatabases = "all";

// Searches ALIAS.edb as the program's full-text search does (see
// FullTextQuery.h) for `query` (UTF-8, or GBK when it is not UTF-8) and
// writes one UTF-8 CSV row per matching entry, after a header row: the
// record number, fields 1 and 2 (category and name), the name of the first
// field with a hit and a snippet around that field's first hit. Reads the
// file without changing it. Exit code 0 with hits, 1 without, 2 when the
// file can't be searched or the query is empty.
int searchCatalogue(const std::string& alias, const std::string& query, std::ostream& out,
                    std::ostream& err);

// Searches every database of catalogues::databaseNames(), in that order, as
// the program's search of all databases does, and writes the rows that
// searchCatalogue() writes, each after a first column 数据库 with its alias.
// A database that can't be searched is named on `err`, and nothing is
// written; exit codes as searchCatalogue()'s.
int searchAll(const std::string& query, std::ostream& out, std::ostream& err);

} // namespace datatool
