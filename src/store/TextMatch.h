#pragma once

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

// A query, folded once, matched against folded texts.
class SearchQuery
{
public:
    SearchQuery(std::string_view gbk, bool ignoreCase, bool ignoreWidth);
    bool isEmpty() const { return m_items.empty(); }
    bool matches(const SearchUnit* units, std::size_t count) const;

private:
    struct Item
    {
        char32_t key; // as folded
        char pinyin;  // a Latin letter in lower case, which may read a Chinese character; else 0
    };
    bool matchFrom(std::size_t item, const SearchUnit* units, std::size_t at,
                   std::size_t count) const;

    std::vector<Item> m_items;
};

} // namespace text
