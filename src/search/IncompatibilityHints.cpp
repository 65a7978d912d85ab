#include "IncompatibilityHints.h"

#include "CatalogueReader.h"
#include "Text.h"
#include "TextMatch.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <set>

namespace incompatibility {

namespace {

std::u32string folded(std::string_view gbk)
{
    std::u32string out;
    for (const uint c : text::toQString(gbk).toUcs4())
        out += text::foldCharacter(c, true, true);
    return out;
}

std::string utf8(const std::u32string& characters)
{
    std::string out;
    for (const char32_t c : characters)
        text::appendUtf8(c, out);
    return out;
}

bool isSeparator(char32_t c)
{
    // Folded: the full-width forms of ASCII punctuation are ASCII here.
    static constexpr std::u32string_view separators =
        U",;:!?()[]<>|+\"'、。【】「」『』《》〈〉“”‘’…—–和及与";
    return text::isSearchSpace(c) || separators.find(c) != std::u32string_view::npos;
}

bool isDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool isDigitConnector(char32_t c)
{
    return c == '.' || c == '/' || c == '-' || c == '~' || c == U'～';
}

bool isChineseNumeral(char32_t c)
{
    return std::u32string_view(U"零〇一二两三四五六七八九十百千万半几数").find(c) !=
           std::u32string_view::npos;
}

bool isAbout(char32_t c)
{
    return c == U'余' || c == U'多';
}

// Longest first, so that 千克 is taken before 克.
const std::vector<std::u32string>& units()
{
    static const std::vector<std::u32string> all = [] {
        std::vector<std::u32string> list = {
            U"克",   U"千克", U"公斤", U"斤", U"两", U"钱",   U"毫升", U"升",   U"g",    U"kg",
            U"mg",   U"ml",   U"l",    U"个", U"枚", U"只",   U"片",   U"段",   U"根",   U"颗",
            U"粒",   U"条",   U"块",   U"张", U"勺", U"匙",   U"汤匙", U"茶匙", U"小匙", U"大匙",
            U"小勺", U"大勺", U"碗",   U"杯", U"把", U"撮",   U"滴",   U"头",   U"瓣",   U"朵",
            U"串",   U"棵",   U"株",   U"束", U"包", U"袋",   U"盒",   U"瓶",   U"罐",   U"碟",
            U"盘",   U"份",   U"节",   U"支", U"cm", U"厘米", U"寸"};
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return a.size() > b.size(); });
        return list;
    }();
    return all;
}

const std::array<std::u32string_view, 7> trailingWords = {U"适量", U"少许", U"若干", U"少量",
                                                          U"左右", U"各",   U"约"};

// The length of the unit `item` ends with, 0 for none.
std::size_t unitAtEnd(std::u32string_view item)
{
    for (const std::u32string& unit : units()) {
        if (item.ends_with(unit))
            return unit.size();
    }
    return 0;
}

std::size_t unitAtStart(std::u32string_view item)
{
    for (const std::u32string& unit : units()) {
        if (item.starts_with(unit))
            return unit.size();
    }
    return 0;
}

// Where the amount that `item` ends with begins; item.size() for none.
std::size_t trailingAmount(std::u32string_view item)
{
    for (const std::u32string_view word : trailingWords) {
        if (item.ends_with(word))
            return item.size() - word.size();
    }
    const std::size_t unit = unitAtEnd(item);
    std::size_t end = item.size() - unit;
    if (end > 0 && isAbout(item[end - 1]))
        --end;
    std::size_t begin = end;
    bool digits = false;
    while (begin > 0 && (isDigit(item[begin - 1]) || isDigitConnector(item[begin - 1]))) {
        digits = digits || isDigit(item[begin - 1]);
        --begin;
    }
    if (digits)
        return begin;
    begin = end;
    while (begin > 0 && isChineseNumeral(item[begin - 1]))
        --begin;
    return begin < end && unit > 0 ? begin : item.size();
}

// The length of the amount that `item` starts with; 0 for none.
std::size_t leadingAmount(std::u32string_view item)
{
    std::size_t end = 0;
    bool digits = false;
    while (end < item.size() && (isDigit(item[end]) || isDigitConnector(item[end]))) {
        digits = digits || isDigit(item[end]);
        ++end;
    }
    if (!digits) {
        end = 0;
        while (end < item.size() && isChineseNumeral(item[end]))
            ++end;
    }
    if (end == 0)
        return 0;
    if (end < item.size() && isAbout(item[end]))
        ++end;
    const std::size_t unit = unitAtStart(item.substr(end));
    return unit > 0 ? end + unit : 0;
}

// Where the name lies in `item`: what is left once the amounts are taken off.
struct NameSpan
{
    std::size_t begin = 0;
    std::size_t end = 0;
};

NameSpan nameIn(std::u32string_view item)
{
    NameSpan span{0, item.size()};
    // An amount is taken off only when something is left.
    for (std::size_t cut = trailingAmount(item); cut > 0 && cut < item.size();
         cut = trailingAmount(item))
        item = item.substr(0, cut);
    span.end = item.size();
    const std::size_t lead = leadingAmount(item);
    if (lead < item.size())
        span.begin = lead;
    return span;
}

// Whether what is left of an item is itself an amount: a word such as 约 or
// 适量, or a number of digits with its unit ("约300克" of "鲫鱼1条（约300克）").
// A Chinese number with its unit stays a name (千张).
bool isAmountAlone(std::u32string_view rest)
{
    if (rest.empty() || trailingAmount(rest) != 0)
        return false;
    return isDigit(rest.front()) ||
           std::find(trailingWords.begin(), trailingWords.end(), rest) != trailingWords.end();
}

} // namespace

Pairs readPairs(const std::string& path)
{
    Pairs result;
    CatalogueReader reader;
    const bool ok = reader.read(path, [&](int record, int, const std::string_view* values) {
        const std::size_t fields = reader.fields().size();
        Pair pair;
        pair.record = record;
        pair.food1 = std::string(values[0]);
        if (fields > 1)
            pair.food2 = std::string(values[1]);
        if (fields > 2)
            pair.remark = std::string(values[2]);
        result.pairs.push_back(std::move(pair));
        return true;
    });
    if (!ok) {
        result.pairs.clear();
        result.problem = reader.problem();
    }
    result.stamp = reader.stamp();
    return result;
}

std::vector<Item> ingredientItems(std::string_view ingredientsGbk)
{
    std::vector<Item> items;
    // Folding maps each character to one character, so that a place in the
    // folded text is the same place in the text as written.
    const std::u32string written = text::toQString(ingredientsGbk).toStdU32String();
    const std::u32string text = folded(ingredientsGbk);
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isSeparator(text[i]))
            continue;
        if (i > begin) {
            const std::u32string_view item = std::u32string_view(text).substr(begin, i - begin);
            const std::u32string_view as = std::u32string_view(written).substr(begin, i - begin);
            const NameSpan name = nameIn(item);
            if (isAmountAlone(item.substr(0, name.end))) {
                // It tells more of the amount of the item before it.
                if (!items.empty())
                    items.back().amount += utf8(U"（" + std::u32string(as) + U"）");
                begin = i + 1;
                continue;
            }
            items.push_back({utf8(std::u32string(item.substr(name.begin, name.end - name.begin))),
                             utf8(std::u32string(as.substr(name.begin, name.end - name.begin))),
                             utf8(std::u32string(as.substr(0, name.begin)) +
                                  std::u32string(as.substr(name.end)))});
        }
        begin = i + 1;
    }
    return items;
}

std::vector<std::string> ingredientNames(std::string_view ingredientsGbk)
{
    std::vector<std::string> names;
    for (Item& item : ingredientItems(ingredientsGbk))
        names.push_back(std::move(item.key));
    return names;
}

std::string foodKey(std::string_view foodGbk)
{
    const std::string_view trimmed = text::trimmed(foodGbk);
    return trimmed.empty() ? std::string() : utf8(folded(trimmed));
}

std::vector<Pair> hints(std::string_view ingredientsGbk, const std::vector<Pair>& pairs)
{
    const std::vector<std::string> listed = ingredientNames(ingredientsGbk);
    const std::set<std::string> names(listed.begin(), listed.end());
    auto named = [&](const std::string& food) {
        const std::string key = foodKey(food);
        return !key.empty() && names.count(key) > 0;
    };
    std::vector<Pair> found;
    for (const Pair& pair : pairs) {
        if (named(pair.food1) && named(pair.food2))
            found.push_back(pair);
    }
    return found;
}

} // namespace incompatibility
