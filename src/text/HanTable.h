#pragma once

#include <cstddef>
#include <cstdint>

// The table of Chinese characters generated from the Unicode Character
// Database's Unihan files at build time.
namespace han {

// A character with readings: `packed` holds the index of its first reading in
// readingList (high 24 bits) and the number of its readings (low 8 bits).
struct Character
{
    std::uint32_t code;
    std::uint32_t packed;
};

// A traditional character and the simplified one it folds to.
struct Fold
{
    std::uint32_t from;
    std::uint32_t to;
};

extern const char* const syllables[]; // toneless pinyin, ü written v, sorted
extern const std::size_t syllableCount;
extern const std::uint16_t readingList[]; // syllable numbers
extern const Character characters[];      // sorted by code
extern const std::size_t characterCount;
extern const Fold folds[]; // sorted by from
extern const std::size_t foldCount;

} // namespace han
