#include "FullTextSearch.h"

#include "FullTextIndex.h"
#include "FullTextQuery.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fulltext {

namespace {

// How many records are searched between two looks at the stop flag.
constexpr int block = 4096;

using Word = FullTextQuery::Word;

// Two bytes of the needle picked to tell candidates apart: in UTF-8 Chinese
// text the lead bytes are much alike, the last byte of a character much less.
struct Needle
{
    std::string_view bytes;
    std::size_t probe = 0; // compared along with the last byte
};

Needle needleOf(std::string_view bytes)
{
    Needle needle{bytes, 0};
    const std::size_t last = bytes.size() - 1;
    // The last byte of the first character, unless that is the needle's last.
    std::size_t end = 1;
    while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
        ++end;
    needle.probe = end - 1 < last ? end - 1 : (last > 0 ? last - 1 : 0);
    return needle;
}

// The first occurrence of the needle in [from, to), or nullptr.
const char* find(const char* from, const char* to, const Needle& needle)
{
    const std::size_t size = needle.bytes.size();
    const auto length = static_cast<std::size_t>(to - from);
    if (size == 0 || length < size)
        return nullptr;
    const char* wanted = needle.bytes.data();
    if (size == 1)
        return static_cast<const char*>(std::memchr(from, wanted[0], length));
    const std::size_t last = size - 1;
    const std::size_t probe = needle.probe;
    std::size_t i = 0;
#if defined(__SSE2__)
    // Sixteen places at a time: those where both chosen bytes agree are
    // compared whole.
    const __m128i probeBytes = _mm_set1_epi8(wanted[probe]);
    const __m128i lastBytes = _mm_set1_epi8(wanted[last]);
    for (; i + last + 16 <= length; i += 16) {
        const __m128i atProbe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + probe));
        const __m128i atLast = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + last));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(atProbe, probeBytes), _mm_cmpeq_epi8(atLast, lastBytes))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(from + i + bit, wanted, last) == 0)
                return from + i + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; i + size <= length; ++i) {
        if (from[i + last] == wanted[last] && from[i + probe] == wanted[probe] &&
            std::memcmp(from + i, wanted, last) == 0)
            return from + i;
    }
    return nullptr;
}

std::size_t charactersIn(const char* from, const char* to)
{
    return static_cast<std::size_t>(std::count_if(
        from, to, [](char b) { return (static_cast<unsigned char>(b) & 0xC0) != 0x80; }));
}

bool stopSet(const std::atomic<bool>* stop)
{
    return stop && stop->load(std::memory_order_relaxed);
}

// Matching one word against the index's records.
class WordMatcher
{
public:
    WordMatcher(const FullTextIndex& index, const Word& word)
        : m_index(index), m_word(word), m_needle(needleOf(word.folded))
    {
        for (int field = 1; field <= index.fieldCount(); ++field) {
            if (index.isShort(field))
                m_shortFields.push_back(field);
        }
    }

    // Whether the word matches in record `record`.
    bool matches(int record)
    {
        const char* text = m_index.folded().data();
        if (find(text + m_index.recordBegin(record), text + m_index.recordBegin(record + 1),
                 m_needle))
            return true;
        return needsShortMatching(record) && matchesShortField(record);
    }

    // Appends the records from `first` to `last` in which the word matches.
    void collect(int first, int last, std::vector<int>& out)
    {
        m_found.assign(static_cast<std::size_t>(last - first + 1), 0);
        const char* text = m_index.folded().data();
        const char* end = text + m_index.recordBegin(last + 1);
        const char* at = text + m_index.recordBegin(first);
        int record = first;
        while (const char* hit = find(at, end, m_needle)) {
            const auto offset = static_cast<std::size_t>(hit - text);
            while (m_index.recordBegin(record + 1) <= offset)
                ++record;
            m_found[static_cast<std::size_t>(record - first)] = 1;
            // One hit is enough: on to the next record.
            at = text + m_index.recordBegin(++record);
        }
        for (int n = first; n <= last; ++n) {
            char& found = m_found[static_cast<std::size_t>(n - first)];
            if (!found && needsShortMatching(n) && matchesShortField(n))
                found = 1;
            if (found)
                out.push_back(n);
        }
    }

    // The word's spans in field `field` of record `record`.
    void spans(int record, int field, std::vector<Span>& out)
    {
        if (m_index.isShort(field)) {
            m_index.shortUnits(record, field, m_units);
            const text::SearchQuery& matching = m_word.matching;
            for (std::size_t at = 0; at < m_units.size();) {
                const std::size_t end = matching.matchEnd(m_units.data(), at, m_units.size());
                if (end == text::SearchQuery::noMatch) {
                    ++at;
                    continue;
                }
                out.push_back({static_cast<int>(at), static_cast<int>(end - at)});
                at = end;
            }
            return;
        }
        const std::string_view folded = m_index.field(record, field);
        const char* begin = folded.data();
        const char* end = begin + folded.size();
        const char* counted = begin;
        std::size_t characters = 0;
        for (const char* hit = find(begin, end, m_needle); hit;
             hit = find(hit + m_word.folded.size(), end, m_needle)) {
            characters += charactersIn(counted, hit);
            counted = hit;
            out.push_back({static_cast<int>(characters), m_word.length});
        }
    }

private:
    // Whether the substring search may have missed a match in a short field:
    // one by pinyin, or one across a space.
    bool needsShortMatching(int record) const
    {
        return m_word.letters || m_index.hasSpacedShortField(record);
    }

    bool matchesShortField(int record)
    {
        for (const int field : m_shortFields) {
            m_index.shortUnits(record, field, m_units);
            if (m_word.matching.matches(m_units.data(), m_units.size()))
                return true;
        }
        return false;
    }

    const FullTextIndex& m_index;
    const Word& m_word;
    Needle m_needle;
    std::vector<int> m_shortFields;
    std::vector<char> m_found;
    std::vector<text::SearchUnit> m_units;
};

} // namespace

Result search(const FullTextIndex& index, const FullTextQuery& query, int limit,
              const std::atomic<bool>* stop)
{
    Result result;
    if (query.isEmpty())
        return result;
    // The first word is looked for everywhere, the others only in the
    // records that are left. Words without letters need no pinyin pass, and
    // longer ones are found faster and more rarely: they go first.
    std::vector<const Word*> words;
    for (const Word& word : query.words())
        words.push_back(&word);
    std::stable_sort(words.begin(), words.end(), [](const Word* a, const Word* b) {
        return a->letters != b->letters ? !a->letters : a->folded.size() > b->folded.size();
    });

    std::vector<int> records;
    WordMatcher first(index, *words.front());
    const int count = index.recordCount();
    for (int from = 1; from <= count; from += block) {
        if (stopSet(stop)) {
            result.stopped = true;
            return result;
        }
        first.collect(from, std::min(count, from + block - 1), records);
    }
    for (std::size_t w = 1; w < words.size(); ++w) {
        WordMatcher matcher(index, *words[w]);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i % block == 0 && stopSet(stop)) {
                result.stopped = true;
                return result;
            }
            if (matcher.matches(records[i]))
                records[kept++] = records[i];
        }
        records.resize(kept);
    }

    result.total = static_cast<int>(records.size());
    const std::size_t shown =
        std::min(records.size(), static_cast<std::size_t>(std::max(limit, 0)));
    result.entries.reserve(shown);
    for (std::size_t i = 0; i < shown; ++i)
        result.entries.push_back(hitsOf(index, query, records[i]));
    return result;
}

Entry hitsOf(const FullTextIndex& index, const FullTextQuery& query, int record)
{
    Entry entry;
    entry.record = record;
    if (record < 1 || record > index.recordCount())
        return entry;
    std::vector<WordMatcher> matchers;
    for (const Word& word : query.words())
        matchers.emplace_back(index, word);
    for (int field = 1; field <= index.fieldCount(); ++field) {
        FieldHits hits;
        hits.field = field;
        for (WordMatcher& matcher : matchers)
            matcher.spans(record, field, hits.spans);
        if (hits.spans.empty())
            continue;
        std::sort(hits.spans.begin(), hits.spans.end(), [](const Span& a, const Span& b) {
            return a.start != b.start ? a.start < b.start : a.length < b.length;
        });
        hits.spans.erase(std::unique(hits.spans.begin(), hits.spans.end()), hits.spans.end());
        entry.fields.push_back(std::move(hits));
    }
    return entry;
}

} // namespace fulltext
