#pragma once

#include <ostream>
#include <string>

namespace datatool {

// Verifies ALIAS.edb: SQLite's integrity check, that the store opens it as a
// catalogue, dense record numbers 1 .. N, and that every field value is text
// (a BLOB or TEXT value) within its field's byte length. Prints "ok: N records"
// or one line per fault and returns the exit code.
//
// The records are read straight from SQLite, read-only, because the store ends
// the process when it meets a value that is not text.
int checkCatalogue(const std::string& alias, std::ostream& out, std::ostream& err);

} // namespace datatool
