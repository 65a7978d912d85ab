#pragma once

#include "TextMatch.h"

#include <string>
#include <string_view>
#include <vector>

// A query of the full-text search: words separated by spaces (half or full
// width, tabs, line breaks), every one of which must match somewhere in the
// same entry. In a short text field (see FullTextIndex::isShort) a word
// matches as the main search matches (text::SearchQuery: letter case, width
// and traditional characters folded, pinyin syllables, initials and prefixes
// under every reading, spaces in the text passed over); in a memo text it
// matches as a folded substring only, with no pinyin.
class FullTextQuery final
{
public:
    struct Word
    {
        std::string folded;         // UTF-8, folded as the index folds its texts
        int length = 0;             // in characters
        text::SearchQuery matching; // for the short fields
        bool letters = false;       // holds Latin letters, which may read Chinese characters
    };

    explicit FullTextQuery(std::string_view gbk);

    // Only spaces, or nothing: it matches no entry.
    bool isEmpty() const { return m_words.empty(); }
    const std::vector<Word>& words() const { return m_words; }

private:
    std::vector<Word> m_words;
};
