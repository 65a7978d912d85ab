#pragma once

#include "Sqlite.h"

#include <cstdint>
#include <vector>

// Record n is the n-th row of the table `records` by its key `pos`. The keys
// are sparse, so that a record goes in between two others by writing one row;
// when two neighbours leave no room, a stretch of keys around them is spread
// apart first.
namespace positionkeys {

// The distance between neighbours' keys as they are first written.
inline constexpr long long spacing = 1024;
// Keys stay within ±limit, so that sums and differences of two of them never
// overflow.
inline constexpr long long limit = 1LL << 60;

inline bool inRange(long long pos)
{
    return pos >= -limit && pos <= limit;
}

// A record's row in memory: its key. Eight bytes, as a large catalogue has a
// few hundred thousand and each page of them is memory touched for the first
// time when it is read.
struct Row
{
    long long pos = 0;
};

// A free key between rows k - 1 and k (0 .. rows.size()) into `pos`; false
// when there is no room.
bool freeKey(const std::vector<Row>& rows, int k, long long& pos);

// New keys for a stretch of rows from `first` on that leave room before row k.
struct Respacing
{
    long long pos = 0; // the new row's key
    int first = 0;
    std::vector<long long> from; // the stretch's keys, in order
    std::vector<long long> to;   // what they become, in the same order
};
Respacing respace(const std::vector<Row>& rows, int k);

// Rewrites the keys `from` to `to` with `move` (UPDATE … SET pos = ?1 WHERE
// pos = ?2); false at the first statement that fails.
bool moveKeys(sqlite::Statement& move, const std::vector<long long>& from,
              const std::vector<long long>& to);

} // namespace positionkeys
