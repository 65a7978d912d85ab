/*
 * Folds one field of the records into a single run of units, which find() compares with the query.
 * It is rebuilt when the store's generation or the field differs from what build() noted last, so
 * one field is held at a time.
 */
#include "SearchIndex.h"

#include "CatalogueHandle.h"
#include "Text.h"

#include <algorithm>

int SearchIndex::find(CatalogueHandle& store, int field, const text::SearchQuery& query, int from)
{
    // A cleared index also holds generation 0, so without this return such a store could pass for
    // already indexed.
    if (store.generation() == 0)
        return 0;
    if (store.generation() != m_generation || field != m_field)
        build(store, field);
    const int count = static_cast<int>(m_ends.size());
    for (int n = std::max(from, 1); n <= count; ++n) {
        // With ends {3, 3, 7}, record 2 is empty and record 3 has units 3 to 6.
        const std::uint32_t begin = n == 1 ? 0 : m_ends[n - 2];
        if (query.matches(m_units.data() + begin, m_ends[n - 1] - begin))
            return n;
    }
    return 0;
}

void SearchIndex::clear()
{
    m_generation = 0;
    m_units = {};
    m_ends = {};
}

std::size_t SearchIndex::bytes() const
{
    return m_units.capacity() * sizeof(text::SearchUnit) + m_ends.capacity() * sizeof(std::uint32_t);
}

void SearchIndex::build(CatalogueHandle& store, int field)
{
    clear();
    const int position = store.recordNumber();
    const int count = store.recordCount();
    m_ends.reserve(static_cast<std::size_t>(count));
    std::vector<text::SearchUnit> units;
    store.first();
    for (int n = 1; n <= count; ++n, store.skip()) {
        text::foldForSearch(text::trimmed(store.readField(field)), true, true, units);
        m_units.insert(m_units.end(), units.begin(), units.end());
        m_ends.push_back(static_cast<std::uint32_t>(m_units.size()));
    }
    m_units.shrink_to_fit();
    store.goTo(position);
    m_generation = store.generation();
    m_field = field;
}
