#pragma once

#include "Damage.h"
#include "CatalogueHandle.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The commands of vandrel-db. Each works on the catalogue ALIAS, the file
// ALIAS.edb in the working directory, writes its result to `out` and its
// complaints to `err`, and returns the process exit code.
namespace datatool {

inline constexpr int exitOk = 0;
inline constexpr int exitDataError = 1;
inline constexpr int exitUsageError = 2;

// Runs the command line `args` (without the program name).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string usage();

// Letters, digits, '_' and '-', not starting with '-': a bare file name that
// cannot be taken for an option.
bool isPlainAlias(std::string_view alias);

// The data tool's own wording of what is wrong with a catalogue file.
std::string describeProblem(const store::Problem& problem);

inline std::string databaseFile(const std::string& alias)
{
    return CatalogueHandle::fileOf(alias);
}

// Builds ALIAS.edb from a CSV file whose header row names the fields. The
// file is made under a temporary name and moved into place only when every
// record is in, so a failed import leaves nothing behind.
int importCatalogue(const std::string& alias, const std::string& csvPath, bool replace,
                    std::ostream& out, std::ostream& err);

// Writes the catalogue's live records as UTF-8 CSV, header first.
int exportCatalogue(const std::string& alias, std::ostream& out, std::ostream& err);

// One line per field: number, name, kind and maximum length, tab-separated.
int printSchema(const std::string& alias, std::ostream& out, std::ostream& err);

} // namespace datatool
