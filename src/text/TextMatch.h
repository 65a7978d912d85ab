#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The search comparison. A query matches a part of a text, whole characters
// only, under these equivalences in any mix: letter case, full-width against
// half-width forms, traditional against simplified characters, and a run of
// Latin letters against Chinese characters read in pinyin: each character by
// its whole toneless syllable or a prefix of it (so initials work), under any
// of its readings, with ü typed as v or u. Spaces in the query are left out,
// and spaces in the text are passed over inside a match.
namespace text {

// One character of a text as the search sees it.
struct SearchUnit
{
    char32_t key = 0;           // folded: lower case, half width, simplified
    std::uint32_t readings = 0; // a Chinese character's readings (see HanTable.h), 0 for none
    std::uint32_t initials = 0; // letters a match by pinyin may start with, one bit each
    bool space = false;
};

// The units of a GBK text.
void foldForSearch(std::string_view gbk, bool ignoreCase, bool ignoreWidth,
                   std::vector<SearchUnit>& out);

// One character folded as foldForSearch folds it: always one character for
// one, so that places in a folded text are places in the text.
char32_t foldCharacter(char32_t c, bool ignoreCase, bool ignoreWidth);
// The place in han::characters of the character whose readings `c`, folded
// to `key`, is read by; -1 for none.
int hanIndex(char32_t c, char32_t key);
// The unit of a character folded to `key` and read as han::characters[han]
// (-1: no readings), the same as foldForSearch gives.
SearchUnit searchUnit(char32_t key, int han);
bool isSearchSpace(char32_t key);

// A query, folded once, matched against folded texts.
class SearchQuery
{
public:
    static constexpr std::size_t noMatch = static_cast<std::size_t>(-1);

    SearchQuery(std::string_view gbk, bool ignoreCase, bool ignoreWidth);
    bool isEmpty() const { return m_items.empty(); }
    bool matches(const SearchUnit* units, std::size_t count) const;
    // Where a match that starts at units[at] ends (one past its last unit),
    // or noMatch. Where several would, the first one tried: the characters
    // themselves, then each reading in turn, its shortest prefix first.
    std::size_t matchEnd(const SearchUnit* units, std::size_t at, std::size_t count) const;

private:
    struct Item
    {
        char32_t key; // as folded
        char pinyin;  // a Latin letter in lower case, which may read a Chinese character; else 0
    };
    std::size_t matchFrom(std::size_t item, const SearchUnit* units, std::size_t at,
                          std::size_t count) const;

    std::vector<Item> m_items;
};

} // namespace text
