#pragma once

#include "Damage.h"
#include "FieldDef.h"
#include "FileStamp.h"
#include "TextMatch.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The texts of every record of one catalogue file (or of the incompatibility
// table), folded for the full-text search and held in memory. It is built on
// a connection of its own (see CatalogueReader), so building can run on
// another thread while the program goes on, and it is never changed once
// built: any number of threads may search it at once.
//
// Each text is kept folded as the main search folds it (letter case, full
// and half width, traditional to simplified), one character for one, as
// UTF-8 in one buffer, so that a byte search finds whole characters only and
// a place in a folded text is the same place in the text. The short text
// fields (category and name; the two foods of the incompatibility table)
// also keep, per character, a reference to its readings in the table of
// Chinese characters, for matching by pinyin; the memo texts don't. The
// texts themselves are not kept: what is shown is read from the store.
//
// Memory: about 1.5 bytes per GBK byte of the memo texts, 2.5 per byte of
// the short texts, and 8 bytes per record.
class FullTextIndex final
{
public:
    using Progress = std::function<void(int done, int total)>;

    struct Built
    {
        std::shared_ptr<const FullTextIndex> index; // null when the build failed or was stopped
        store::Problem problem;                     // why it failed
        bool stopped = false;                       // given up because `*stop` was set
    };

    // Builds the index of the catalogue file at `path`. Gives up soon after
    // `*stop` is set. `progress` is called now and then, and once at the
    // end, with the records read so far and their number, on the thread
    // that builds.
    static Built build(const std::string& path, const std::atomic<bool>* stop = nullptr,
                       const Progress& progress = {});

    // The file as it was when read: CatalogueHandle::isUnchanged tells
    // whether the index is still current.
    const FileStamp& stamp() const { return m_stamp; }
    const std::vector<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    int recordCount() const { return static_cast<int>(m_recordBegin.size()) - 1; }
    // Whether field n (from 1) is matched as the main search matches, pinyin
    // included: the short text fields. Memo texts match by folded substring.
    bool isShort(int field) const;

    // The memory the index holds, in bytes.
    std::size_t bytes() const;
    // The GBK bytes of every field of every record it was built from.
    std::size_t textBytes() const { return m_textBytes; }

    // The layout the search reads. Every field of every record, folded, each
    // followed by the byte `separator` (which UTF-8 never uses, so no match
    // runs across it); records in order, within a record its short fields
    // first, then its memo texts, each in field order.
    static constexpr char separator = '\xFF';
    std::string_view folded() const { return m_text; }
    // Where record n (1 .. recordCount() + 1, the last for the end) starts in folded().
    std::size_t recordBegin(int record) const { return m_recordBegin[record - 1]; }
    // The folded text of field `field` of record `record`, without its separator.
    std::string_view field(int record, int field) const;
    // The units of a short field as text::foldForSearch gives them for its text.
    void shortUnits(int record, int field, std::vector<text::SearchUnit>& out) const;
    // Whether a short field of the record holds a space, which the main
    // search passes over inside a match.
    bool hasSpacedShortField(int record) const;

private:
    FullTextIndex() = default;
    void add(const std::string_view* values);
    // Sets the order of the fields within a record from their kinds.
    void arrangeFields();
    // The place of field n among a record's fields in folded().
    int slotOf(int field) const { return m_slots[static_cast<std::size_t>(field) - 1]; }

    FileStamp m_stamp;
    std::vector<FieldDef> m_fields;
    std::vector<int> m_slots;        // [field - 1]: its place within a record
    std::vector<int> m_storageOrder; // [place]: the field kept there
    int m_shortCount = 0;
    std::string m_text;
    std::vector<std::uint32_t> m_recordBegin{0}; // [n - 1]; the last one is the end
    // Per character of the short fields, record by record: 1 + its place in
    // han::characters, 0 for a character without readings.
    std::vector<std::uint16_t> m_readings;
    std::vector<std::uint32_t> m_readingBegin{0}; // [n - 1]; the last one is the end
    std::vector<int> m_spaced;                    // records with a space in a short field
    std::size_t m_textBytes = 0;
};
