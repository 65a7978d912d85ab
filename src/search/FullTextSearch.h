#pragma once

#include <atomic>
#include <vector>

class FullTextIndex;
class FullTextQuery;

// The full-text search over a FullTextIndex. Reads the index only, so any
// number of searches may run at once on other threads.
namespace fulltext {

// A hit in a field's text as stored, decoded from GBK: start and length in
// characters (Unicode code points; CR LF counts as two). A match by pinyin
// covers the characters it read.
struct Span
{
    int start = 0;
    int length = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// Every occurrence of every word of the query in one field, ordered by start
// (then length). Spans of different words may overlap; the occurrences of
// one word don't: each is looked for after the end of the one before.
struct FieldHits
{
    int field = 0; // from 1
    std::vector<Span> spans;
};

struct Entry
{
    int record = 0;                // the store's record number, from 1
    std::vector<FieldHits> fields; // the fields with hits, in field order
};

struct Result
{
    int total = 0;              // the entries that match
    std::vector<Entry> entries; // the first of them in record order, at most the limit
    bool stopped = false;       // given up: total and entries are incomplete
};

// The entries in which every word of `query` matches, in some field each.
// An empty query matches nothing. Gives up soon after `*stop` is set.
Result search(const FullTextIndex& index, const FullTextQuery& query, int limit,
              const std::atomic<bool>* stop = nullptr);

// The hits of the words of `query` in record `record`, each field's spans as
// search() gives them, whether or not every word is found there.
Entry hitsOf(const FullTextIndex& index, const FullTextQuery& query, int record);

} // namespace fulltext
