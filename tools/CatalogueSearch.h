#pragma once

#include <ostream>
#include <string>

namespace datatool {

// Searches ALIAS.edb as the program's full-text search does (see
// FullTextQuery.h) for `query` (UTF-8, or GBK when it is not UTF-8) and
// writes one UTF-8 CSV row per matching entry, after a header row: the
// record number, fields 1 and 2 (category and name), the name of the first
// field with a hit and a snippet around that field's first hit. Reads the
// file without changing it. Exit code 0 with hits, 1 without, 2 when the
// file can't be searched or the query is empty.
int searchCatalogue(const std::string& alias, const std::string& query, std::ostream& out,
                    std::ostream& err);

} // namespace datatool
