#pragma once

#include <string>

// Generated catalogues for the benchmarks, made once per run in a temporary
// working directory: about 100 categories, realistic GBK sizes.
namespace bench {

// Makes the working directory current and returns the alias of a catalogue
// with `entries` records (built on first use).
std::string catalogue(int entries);

// Copies catalogue(entries) to `alias` and returns it.
std::string freshCopy(int entries, const std::string& alias = "work");

// Makes the working directory current and returns the alias of a catalogue
// with `entries` records whose texts differ from entry to entry as a real
// catalogue's do: about a hundred categories, names and ingredients drawn
// from some eighty foods, varied preparation, use and effect texts, about
// 300 bytes of GBK per entry. The same entries every run.
std::string variedCatalogue(int entries);

} // namespace bench
