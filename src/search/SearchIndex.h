#pragma once

#include "TextMatch.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CatalogueHandle;

// The folded form of one field of every record of the current database, so
// that a search compares from memory. It is made on the first search and made
// again when the database or its records have changed since.
class SearchIndex
{
public:
    // From record `from` on, the number of the first record whose field
    // `field`, trimmed, matches `query`; 0 for none. The store's position is
    // left where it was.
    int find(CatalogueHandle& store, int field, const text::SearchQuery& query, int from);
    void clear();
    // The memory it holds, in bytes.
    std::size_t bytes() const;

private:
    void build(CatalogueHandle& store, int field);

    std::uint64_t m_generation = 0;
    int m_field = 0;
    std::vector<text::SearchUnit> m_units;
    std::vector<std::uint32_t> m_ends; // record n's units end at m_ends[n - 1]
};
