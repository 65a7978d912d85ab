#pragma once

#include <string>

// Copies of whole database files, for backup.
namespace storefiles {

// Copies the database file `source` to `target` as one consistent snapshot,
// even while another connection has it open, through SQLite's online backup.
// `target` must not exist yet: callers copy to a temporary name and rename it
// into place. False, with the cause in `error`, when `source` is no SQLite
// file or a write fails; a partial `target` is removed.
bool copyDatabase(const std::string& source, const std::string& target, std::string& error);

} // namespace storefiles
