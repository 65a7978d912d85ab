/*
 * Folds GBK text into one SearchUnit per character and matches queries against those units by
 * backtracking. Folding evens out width, case and traditional forms, then attaches pinyin readings
 * from the generated tables; a query is folded by the same code, so both sides compare by key.
 * matches() tries one start after another and matchEnd() a single one, both through the recursive
 * matchFrom(). The lookup tables derived here are built on first use and only read afterwards.
 */
#include "TextMatch.h"

#include "HanTable.h"
#include "Text.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <bitset>

namespace text {

namespace {

const han::Character* characterOf(char32_t c)
{
    const han::Character* end = han::characters + han::characterCount;
    const han::Character* found = std::lower_bound(
        han::characters, end, c, [](const han::Character& entry, char32_t code) { return entry.code < code; });
    // The search stops at the first entry not below `c`, which may be a different character or the
    // end of the table.
    return found != end && found->code == c ? found : nullptr;
}

char32_t simplified(char32_t c)
{
    // Most characters have no other form: a bit per character of the Basic
    // Multilingual Plane spares them the search, which folding a whole
    // catalogue would otherwise spend most of its time in.
    static const std::bitset<0x10000> folding = [] {
        std::bitset<0x10000> bits;
        for (std::size_t i = 0; i < han::foldCount; ++i) {
            if (han::folds[i].from < 0x10000)
                bits.set(han::folds[i].from);
        }
        return bits;
    }();
    // Characters beyond U+FFFF have no bit here, so they always go on to the binary search.
    if (c < 0x10000 && !folding.test(c))
        return c;
    const han::Fold* end = han::folds + han::foldCount;
    const han::Fold* found = std::lower_bound(
        han::folds, end, c, [](const han::Fold& entry, char32_t code) { return entry.from < code; });
    return found != end && found->from == c ? found->to : c;
}

std::uint32_t letterBit(char32_t c)
{
    return c >= 'a' && c <= 'z' ? 1u << (c - 'a') : 0;
}

// The first letters of each character's readings, worked out once.
std::uint32_t initialsOf(int han)
{
    static const std::vector<std::uint32_t> initials = [] {
        std::vector<std::uint32_t> table(han::characterCount);
        for (std::size_t i = 0; i < han::characterCount; ++i) {
            const std::uint32_t packed = han::characters[i].packed;
            // With `packed` 0x00000A02, the readings are readingList[10] and readingList[11].
            for (std::uint32_t r = 0; r < (packed & 0xFF); ++r)
                table[i] |= letterBit(static_cast<unsigned char>(
                    han::syllables[han::readingList[(packed >> 8) + r]][0]));
        }
        return table;
    }();
    return initials[static_cast<std::size_t>(han)];
}

// A reading's letter matches a typed one; ü (written v) is typed v or u.
bool sameLetter(char typed, char reading)
{
    return typed == reading || (reading == 'v' && typed == 'u');
}

} // namespace

char32_t foldCharacter(char32_t c, bool ignoreCase, bool ignoreWidth)
{
    // Full-width forms lie 0xFEE0 above ASCII: U+FF21 becomes U+0041. This comes before case
    // folding.
    if (ignoreWidth && c >= 0xFF01 && c <= 0xFF5E)
        c -= 0xFEE0;
    if (ignoreWidth && c == 0x3000)
        c = ' ';
    if (ignoreCase)
        c = QChar::toCaseFolded(c);
    return simplified(c);
}

int hanIndex(char32_t c, char32_t key)
{
    // The character as written is looked up first, so a traditional one keeps its own readings;
    // the folded key serves only when the table lacks it.
    const han::Character* han = characterOf(c);
    if (!han && key != c)
        han = characterOf(key);
    return han ? static_cast<int>(han - han::characters) : -1;
}

SearchUnit searchUnit(char32_t key, int han)
{
    SearchUnit unit;
    unit.key = key;
    unit.space = isSearchSpace(key);
    if (han >= 0) {
        unit.readings = han::characters[han].packed;
        unit.initials = initialsOf(han);
    }
    return unit;
}

bool isSearchSpace(char32_t key)
{
    return key == ' ' || key == '\t' || key == '\r' || key == '\n' || key == 0x3000;
}

void foldForSearch(std::string_view gbk, bool ignoreCase, bool ignoreWidth,
                   std::vector<SearchUnit>& out)
{
    out.clear();
    // UCS-4 gives one element per character, even beyond U+FFFF, so unit indexes count characters
    // rather than bytes or UTF-16 units.
    for (char32_t c : toQString(gbk).toUcs4()) {
        const char32_t key = foldCharacter(c, ignoreCase, ignoreWidth);
        out.push_back(searchUnit(key, hanIndex(c, key)));
    }
}

SearchQuery::SearchQuery(std::string_view gbk, bool ignoreCase, bool ignoreWidth)
{
    std::vector<SearchUnit> units;
    foldForSearch(gbk, ignoreCase, ignoreWidth, units);
    for (const SearchUnit& unit : units) {
        if (unit.space)
            continue;
        // Even when case matters and the key stays a capital, the lower-case letter is kept for
        // pinyin.
        const char32_t lower = QChar::toLower(unit.key);
        m_items.push_back({unit.key, lower >= 'a' && lower <= 'z' ? static_cast<char>(lower) : '\0'});
    }
}

bool SearchQuery::matches(const SearchUnit* units, std::size_t count) const
{
    // A start on a space is passed over, as the next unit gives the same match. An empty query
    // matches as soon as a unit that isn't a space turns up.
    for (std::size_t start = 0; start < count; ++start) {
        if (!units[start].space && matchFrom(0, units, start, count) != noMatch)
            return true;
    }
    return false;
}

std::size_t SearchQuery::matchEnd(const SearchUnit* units, std::size_t at, std::size_t count) const
{
    return at < count && !units[at].space ? matchFrom(0, units, at, count) : noMatch;
}

// Matches the items from `item` on against the units from `at` on and returns the end. When the
// rest fails, it comes back and lets the character take one letter more. With 中 read zhong and 国
// read guo, "zhg" first spends z on 中, fails as h can't start 国, then spends zh on 中 and g on 国,
// returning 2.
std::size_t SearchQuery::matchFrom(std::size_t item, const SearchUnit* units, std::size_t at,
                                   std::size_t count) const
{
    // Tested before spaces are skipped, so the end lies right after the last matched character and
    // a match may finish at `count`.
    if (item == m_items.size())
        return at;
    while (at < count && units[at].space)
        ++at;
    if (at == count)
        return noMatch;
    const SearchUnit& unit = units[at];
    const Item& wanted = m_items[item];
    if (unit.key == wanted.key) {
        const std::size_t end = matchFrom(item + 1, units, at + 1, count);
        if (end != noMatch)
            return end;
    }
    // The initials mask rejects most characters without walking their readings; a unit without
    // readings has no bits set and stops here.
    if (!wanted.pinyin || !(unit.initials & letterBit(static_cast<char32_t>(wanted.pinyin))))
        return noMatch;
    // Letters read the character: a whole syllable or its first letters.
    for (std::uint32_t r = 0; r < (unit.readings & 0xFF); ++r) {
        const char* syllable = han::syllables[han::readingList[(unit.readings >> 8) + r]];
        // Each pass takes one more letter of the syllable, and the loop ends at the first letter
        // that differs, at an item that isn't a letter, or at the end of the query.
        for (std::size_t k = 0; syllable[k] && item + k < m_items.size() &&
                                m_items[item + k].pinyin &&
                                sameLetter(m_items[item + k].pinyin, syllable[k]);
             ++k) {
            const std::size_t end = matchFrom(item + k + 1, units, at + 1, count);
            if (end != noMatch)
                return end;
        }
    }
    return noMatch;
}

} // namespace text
