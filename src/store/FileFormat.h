#pragma once

#include "Damage.h"
#include "FieldDef.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// What marks a catalogue file as ours, and how its field definitions are
// read: shared by the store, which opens files to work on them, the check of
// a file, and the reader that reads one straight through on another thread.
namespace fileformat {

// The application id of our files among other SQLite files ("VAND").
inline constexpr int applicationId = 0x56414E44;
// 1: records keyed 1 .. N by `recno`; 2: keyed by sparse `pos` in order.
inline constexpr int olderVersion = 1;
inline constexpr int currentVersion = 2;

// The rows of the `fields` table, in order, into `fields` (emptied first).
// False when they can't be read or are not ours: numbers out of order, an
// unknown kind, none at all.
bool readFields(sqlite3* handle, std::vector<FieldDef>& fields);

// Whether the field table read from a file of `alias` makes it damaged: a
// name that is not valid text, or, for one of the program's databases,
// fields that differ from its layout in number, kind or the length of a text
// field. The first difference, or no fault. Names are free otherwise: files
// written by earlier versions, or imported from a CSV header, name the same
// fields differently. A memo's length limits nothing, so it is not compared.
store::Problem checkFields(std::string_view alias, const std::vector<FieldDef>& fields);

// The column of field n in the table `records`: "fN".
std::string fieldColumn(int n);
// ", f1, f2, …" for fields 1 .. count, to follow another column in SQL.
std::string fieldColumns(int count);
// ", fN" for each short text field, in field order.
std::string shortTextColumns(const std::vector<FieldDef>& fields);
// The records table under the name `table`: the key `pos`, the deletion mark
// and one column per field.
std::string recordsSchema(const std::string& table, int fieldCount);
// The keys and short texts of every record, in order, in far fewer pages than
// the records themselves: what opening a catalogue reads.
std::string shownIndex(const std::vector<FieldDef>& fields);

} // namespace fileformat
