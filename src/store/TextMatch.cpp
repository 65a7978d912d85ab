/*
 * Folds texts into units that can be compared directly, then matches a query against them by
 * backtracking. foldForSearch() prepares both sides, so a text must be folded with the same flags
 * as its query. A unit also carries its pinyin readings and a mask of their first letters, which
 * lets matchFrom() turn down most hopeless characters without reading a syllable.
 */
#include "TextMatch.h"

#include "HanTable.h"
#include "Text.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace text {

namespace {

const han::Character* characterOf(char32_t c)
{
    const han::Character* end = han::characters + han::characterCount;
    // The binary search needs the table in ascending order of code; the folds below need the same
    // order of from.
    const han::Character* found = std::lower_bound(
        han::characters, end, c, [](const han::Character& entry, char32_t code) { return entry.code < code; });
    return found != end && found->code == c ? found : nullptr;
}

char32_t simplified(char32_t c)
{
    const han::Fold* end = han::folds + han::foldCount;
    const han::Fold* found = std::lower_bound(
        han::folds, end, c, [](const han::Fold& entry, char32_t code) { return entry.from < code; });
    return found != end && found->from == c ? found->to : c;
}

std::uint32_t letterBit(char32_t c)
{
    return c >= 'a' && c <= 'z' ? 1u << (c - 'a') : 0;
}

char32_t fold(char32_t c, bool ignoreCase, bool ignoreWidth)
{
    // Full-width forms lie 0xFEE0 above ASCII: 0xFF21 becomes 0x41, "A".
    if (ignoreWidth && c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    if (ignoreWidth && c == 0x3000)
        c = ' ';
    if (ignoreCase)
        c = QChar::toCaseFolded(c);
    // Done whatever the flags say.
    return simplified(c);
}

bool isSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x3000;
}

// A reading's letter matches a typed one; ü (written v) is typed v or u.
bool sameLetter(char typed, char reading)
{
    return typed == reading || (reading == 'v' && typed == 'u');
}

} // namespace

void foldForSearch(std::string_view gbk, bool ignoreCase, bool ignoreWidth,
                   std::vector<SearchUnit>& out)
{
    out.clear();
    for (char32_t c : toQString(gbk).toUcs4()) {
        SearchUnit unit;
        unit.key = fold(c, ignoreCase, ignoreWidth);
        unit.space = isSpace(unit.key);
        // The character as written is looked up first, so its own readings win over those of its
        // folded form.
        const han::Character* han = characterOf(c);
        if (!han && unit.key != c)
            han = characterOf(unit.key);
        if (han) {
            // The low byte counts the readings and the higher bits give the first one's index in
            // readingList: 0x0502 means two readings from index 5.
            unit.readings = han->packed;
            for (std::uint32_t r = 0; r < (han->packed & 0xFF); ++r)
                unit.initials |= letterBit(
                    static_cast<unsigned char>(han::syllables[han::readingList[(han->packed >> 8) + r]][0]));
        }
        out.push_back(unit);
    }
}

SearchQuery::SearchQuery(std::string_view gbk, bool ignoreCase, bool ignoreWidth)
{
    std::vector<SearchUnit> units;
    foldForSearch(gbk, ignoreCase, ignoreWidth, units);
    for (const SearchUnit& unit : units) {
        if (unit.space)
            continue;
        // Lowered even when case counts, so a capital can still read a character while its key
        // stays a capital.
        const char32_t lower = QChar::toLower(unit.key);
        m_items.push_back({unit.key, lower >= 'a' && lower <= 'z' ? static_cast<char>(lower) : '\0'});
    }
}

bool SearchQuery::matches(const SearchUnit* units, std::size_t count) const
{
    for (std::size_t start = 0; start < count; ++start) {
        if (!units[start].space && matchFrom(0, units, start, count))
            return true;
    }
    return false;
}

bool SearchQuery::matchFrom(std::size_t item, const SearchUnit* units, std::size_t at,
                            std::size_t count) const
{
    // Tested before the end of the text, so a match may finish on the last unit.
    if (item == m_items.size())
        return true;
    while (at < count && units[at].space)
        ++at;
    if (at == count)
        return false;
    const SearchUnit& unit = units[at];
    const Item& wanted = m_items[item];
    if (unit.key == wanted.key && matchFrom(item + 1, units, at + 1, count))
        return true;
    if (!wanted.pinyin || !(unit.initials & letterBit(static_cast<char32_t>(wanted.pinyin))))
        return false;
    // Letters read the character: a whole syllable or its first letters.
    for (std::uint32_t r = 0; r < (unit.readings & 0xFF); ++r) {
        // Each prefix is tried in turn. With "zhg" against 中国, "z" alone fails because "h" cannot
        // begin guo; "zh" then leaves "g", which can.
        const char* syllable = han::syllables[han::readingList[(unit.readings >> 8) + r]];
        for (std::size_t k = 0; syllable[k] && item + k < m_items.size() &&
                                m_items[item + k].pinyin &&
                                sameLetter(m_items[item + k].pinyin, syllable[k]);
             ++k) {
            if (matchFrom(item + k + 1, units, at + 1, count))
                return true;
        }
    }
    return false;
}

} // namespace text
