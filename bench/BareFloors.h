#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class QTreeWidget;

// The floors the program's figures are measured against: the same work done
// with bare SQLite calls and a bare Qt tree widget, nothing of ours between.
namespace bench {

// A bare scan of fields 1 and 2 of every record, in record order, each value
// looked at once; returns the bytes seen. What a tree build can't go below.
// SQLite reads them from the index that holds them, or with `recordsTable`
// from the records themselves, as a file without that index would have it.
long long bareScanOfNames(const std::string& path, bool recordsTable = false);

// A bare read of all six fields of every record, in record order; returns
// the bytes seen. What reading a whole catalogue can't go below.
std::size_t bareReadOfAllFields(const std::string& path);

// A bare memmem scan of `text` for `word`, every occurrence counted.
std::size_t bareSubstringScan(std::string_view text, std::string_view word);

// Fills `tree` from a bare scan of fields 1 and 2 of the catalogue file at
// `path`: one item per category run, the names beneath, every run expanded.
void fillBareTree(QTreeWidget& tree, const std::string& path);

// One new record written before the first, in one transaction.
bool bareInsertOneRow(const std::string& path);

// Records 1 and 2 exchange their contents in one transaction.
void bareExchangeFirstTwo(const std::string& path);

// Record 1 of a catalogue as written deleted, in one transaction.
void bareDeleteFirst(const std::string& path);

} // namespace bench
