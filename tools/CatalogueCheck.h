#pragma once

#include <ostream>
#include <string>

namespace datatool {

// Verifies ALIAS.edb as store::checkCatalogueFile does: SQLite's integrity
// check, that the store opens it as a catalogue, dense record numbers 1 .. N,
// and that every field value is text (a BLOB or TEXT value), valid GBK,
// within its field's byte length. Prints "ok: N records" or one line per
// fault and returns the exit code.
int checkCatalogue(const std::string& alias, std::ostream& out, std::ostream& err);

} // namespace datatool
