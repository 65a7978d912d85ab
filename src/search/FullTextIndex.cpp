/*
 * Turns the records of a catalogue into one buffer of folded UTF-8 and finds single fields in it
 * again. While building, the field order is fixed first; then each record's texts are appended,
 * each closed by a separator, and its end offset is noted. No offsets are kept per field, so
 * reading one back means walking the separators from the start of its record. The reading
 * references of the short fields run in a parallel array, one per character, so writer and reader
 * must agree on what counts as one character.
 */
#include "FullTextIndex.h"

#include "CatalogueReader.h"
#include "Text.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// How often the build reports its progress.
constexpr int progressEvery = 1024;

// The character starting at `p` of well-formed UTF-8 (as the index writes it).
char32_t decodeUtf8(const unsigned char*& p)
{
    // The lead byte gives the length, and no bounds are checked, so `p` must stand at the start of
    // a complete character. It is left just after it.
    const unsigned char lead = *p++;
    if (lead < 0x80)
        return lead;
    if (lead < 0xE0)
        return (char32_t{lead & 0x1Fu} << 6) | (*p++ & 0x3Fu);
    if (lead < 0xF0) {
        // For example E5 85 8B gives 0x5000 | 0x140 | 0x0B = 0x514B, which is 克.
        const char32_t c =
            (char32_t{lead & 0x0Fu} << 12) | (char32_t{p[0] & 0x3Fu} << 6) | (p[1] & 0x3Fu);
        p += 2;
        return c;
    }
    const char32_t c = (char32_t{lead & 0x07u} << 18) | (char32_t{p[0] & 0x3Fu} << 12) |
                       (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    p += 3;
    return c;
}

std::size_t characters(std::string_view utf8)
{
    // Counts the bytes that are not continuation bytes (10xxxxxx): "克a" has four bytes and gives
    // 2.
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char b) {
        return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    }));
}

// Appends the folded form of a GBK text; with `readings`, the reference to
// each character's readings as well. True when it holds a space.
bool appendFolded(std::string_view gbk, std::string& out, std::vector<std::uint16_t>* readings)
{
    bool spaced = false;
    const bool ascii = std::all_of(gbk.begin(), gbk.end(),
                                   [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    // An ASCII text needs no decoding: one byte is one character, so gbk.size() zeros keep the
    // references in step. An empty text comes this way too and appends nothing.
    if (ascii) {
        for (const char b : gbk) {
            const char32_t key = text::foldCharacter(static_cast<unsigned char>(b), true, true);
            out += static_cast<char>(key);
            spaced = spaced || text::isSearchSpace(key);
        }
        if (readings)
            readings->insert(readings->end(), gbk.size(), 0);
        return spaced;
    }
    const QString decoded = text::toQString(gbk);
    const qsizetype length = decoded.size();
    for (qsizetype i = 0; i < length; ++i) {
        char32_t c = decoded[i].unicode();
        // A surrogate pair is one character and must get one reference, not two.
        if (QChar::isHighSurrogate(c) && i + 1 < length && decoded[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decoded[i], decoded[i + 1]);
            ++i;
        }
        const char32_t key = text::foldCharacter(c, true, true);
        text::appendUtf8(key, out);
        spaced = spaced || text::isSearchSpace(key);
        if (readings) {
            // The table holds some 41,000 characters: the reference fits.
            const int han = text::hanIndex(c, key);
            // Shifted by one so that 0 can mean no readings; the upper bound keeps han + 1 within
            // 16 bits.
            readings->push_back(han >= 0 && han < 0xFFFF ? static_cast<std::uint16_t>(han + 1) : 0);
        }
    }
    return spaced;
}

} // namespace

FullTextIndex::Built FullTextIndex::build(const std::string& path, const std::atomic<bool>* stop,
                                          const Progress& progress)
{
    // The constructor is private, which std::make_shared could not call.
    std::shared_ptr<FullTextIndex> index(new FullTextIndex);
    CatalogueReader reader;
    store::Problem tooLarge;
    bool started = false;
    const bool ok = reader.read(
        path,
        [&](int record, int total, const std::string_view* values) {
            // The order of the fields must stand before the first add(), which stores by it.
            if (!started) {
                index->m_fields = reader.fields();
                index->m_recordBegin.reserve(static_cast<std::size_t>(total) + 1);
                index->m_readingBegin.reserve(static_cast<std::size_t>(total) + 1);
                index->arrangeFields();
                started = true;
            }
            index->add(values);
            // Offsets are 32 bits: some nine million entries of 300 bytes.
            if (index->m_text.size() > std::numeric_limits<std::uint32_t>::max()) {
                // The offset add() has just stored may have wrapped, so the index is given up here
                // and never handed out.
                tooLarge = {store::Fault::Unreadable, record, 0, "too large to search"};
                return false;
            }
            if (progress && record % progressEvery == 0)
                progress(record, total);
            return true;
        },
        stop);
    Built built;
    if (!ok || tooLarge.fault != store::Fault::None) {
        built.problem = ok ? tooLarge : reader.problem();
        built.stopped = reader.stopped();
        return built;
    }
    // Without records the callback never ran, so the fields are set here; recordCount() is then 0.
    if (!started) {
        index->m_fields = reader.fields();
        index->arrangeFields();
    }
    index->m_stamp = reader.stamp();
    index->m_text.shrink_to_fit();
    index->m_readings.shrink_to_fit();
    index->m_spaced.shrink_to_fit();
    // The count is rarely a multiple of the interval: 2500 records report 1024, 2048 and then
    // 2500.
    if (progress)
        progress(index->recordCount(), index->recordCount());
    built.index = std::move(index);
    return built;
}

void FullTextIndex::arrangeFields()
{
    // Short fields first: they are the ones read field by field.
    m_slots.assign(m_fields.size(), 0);
    m_storageOrder.clear();
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            // The first pass takes the Text fields, the second all others. Kinds Text, other, Text
            // give the storage order 1, 3, 2, the slots 0, 2, 1 and a short count of 2.
            if ((m_fields[i].kind == FieldKind::Text) == (pass == 0)) {
                m_slots[i] = static_cast<int>(m_storageOrder.size());
                m_storageOrder.push_back(static_cast<int>(i) + 1);
            }
        }
        if (pass == 0)
            m_shortCount = static_cast<int>(m_storageOrder.size());
    }
}

void FullTextIndex::add(const std::string_view* values)
{
    bool spaced = false;
    for (std::size_t place = 0; place < m_storageOrder.size(); ++place) {
        // The storage order holds field numbers from 1, while `values` counts from 0.
        const std::string_view value = values[m_storageOrder[place] - 1];
        const bool isShortField = static_cast<int>(place) < m_shortCount;
        const bool hasSpace = appendFolded(value, m_text, isShortField ? &m_readings : nullptr);
        spaced = spaced || (isShortField && hasSpace);
        // Written after an empty text as well, so that each record has exactly one separator per
        // field; field() relies on it.
        m_text += separator;
        m_textBytes += value.size();
    }
    // Must come before the push to m_recordBegin, which raises recordCount(). Records arrive in
    // order, so m_spaced stays sorted.
    if (spaced)
        m_spaced.push_back(recordCount() + 1);
    m_recordBegin.push_back(static_cast<std::uint32_t>(m_text.size()));
    m_readingBegin.push_back(static_cast<std::uint32_t>(m_readings.size()));
}

bool FullTextIndex::isShort(int field) const
{
    // The range is tested first, since slotOf() indexes without a check.
    return field >= 1 && field <= fieldCount() && slotOf(field) < m_shortCount;
}

std::size_t FullTextIndex::bytes() const
{
    return sizeof(*this) + m_text.capacity() + m_readings.capacity() * sizeof(std::uint16_t) +
           (m_recordBegin.capacity() + m_readingBegin.capacity()) * sizeof(std::uint32_t) +
           m_spaced.capacity() * sizeof(int) +
           (m_slots.capacity() + m_storageOrder.capacity()) * sizeof(int);
}

std::string_view FullTextIndex::field(int record, int field) const
{
    // Both numbers must be in range. The view returned points into m_text and lives only as long
    // as the index.
    const char* p = m_text.data() + m_recordBegin[record - 1];
    const char* end = m_text.data() + m_recordBegin[record];
    for (int place = slotOf(field); place > 0; --place)
        p = static_cast<const char*>(std::memchr(p, separator, static_cast<std::size_t>(end - p))) +
            1;
    const char* stop =
        static_cast<const char*>(std::memchr(p, separator, static_cast<std::size_t>(end - p)));
    return {p, static_cast<std::size_t>(stop - p)};
}

void FullTextIndex::shortUnits(int record, int field, std::vector<text::SearchUnit>& out) const
{
    out.clear();
    if (!isShort(field))
        return;
    // The readings of the short fields before this one come first.
    std::size_t reading = m_readingBegin[record - 1];
    // If the one short field before this one holds "克a", its two references are skipped.
    for (int place = 0; place < slotOf(field); ++place)
        reading += characters(this->field(record, m_storageOrder[place]));
    const std::string_view folded = this->field(record, field);
    const auto* p = reinterpret_cast<const unsigned char*>(folded.data());
    const auto* end = p + folded.size();
    while (p < end) {
        const char32_t key = decodeUtf8(p);
        // Taking 1 off undoes the shift made when building, so a stored 0 becomes -1, no readings.
        out.push_back(text::searchUnit(key, static_cast<int>(m_readings[reading++]) - 1));
    }
}

bool FullTextIndex::hasSpacedShortField(int record) const
{
    // Needs m_spaced in ascending order, as add() leaves it.
    return std::binary_search(m_spaced.begin(), m_spaced.end(), record);
}
