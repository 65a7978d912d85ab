#include "PositionKeys.h"

#include <algorithm>

namespace positionkeys {

bool freeKey(const std::vector<Row>& rows, int k, long long& pos)
{
    const int n = static_cast<int>(rows.size());
    if (n == 0) {
        pos = spacing;
        return true;
    }
    // Past either end there is room a spacing away.
    const long long before = k > 0 ? rows[k - 1].pos : rows[0].pos - 2 * spacing;
    const long long after = k < n ? rows[k].pos : rows[n - 1].pos + 2 * spacing;
    const long long middle = before + (after - before) / 2;
    if (after - before < 2 || !inRange(middle))
        return false;
    pos = middle;
    return true;
}

Respacing respace(const std::vector<Row>& rows, int k)
{
    // The stretch of rows around k doubles until its keys, with the new
    // row's, can stand a fair distance apart; past either end of the records
    // there is room to take.
    const int n = static_cast<int>(rows.size());
    for (long long width = 8;; width *= 2) {
        const int a = static_cast<int>(std::max<long long>(0, k - width));
        const int b = static_cast<int>(std::min<long long>(n, k + width));
        const long long items = b - a + 1;
        long long low = a > 0 ? rows[a - 1].pos : std::max(-limit, rows[a].pos - items * spacing);
        const long long high =
            b < n ? rows[b].pos : std::min(limit, rows[b - 1].pos + items * spacing);
        long long step = (high - low) / (items + 1);
        if (step < spacing / 16 && !(a == 0 && b == n))
            continue;
        if (step < spacing / 16) {
            // Keys crowded against both limits: spread them all anew.
            low = -(items + 1) / 2 * spacing;
            step = spacing;
        }
        Respacing respacing;
        respacing.first = a;
        for (long long j = 0; j < items; ++j) {
            const long long wanted = low + step * (j + 1);
            if (a + j == k) {
                respacing.pos = wanted;
                continue;
            }
            const Row& row = rows[a + j - (a + j > k ? 1 : 0)];
            respacing.from.push_back(row.pos);
            respacing.to.push_back(wanted);
        }
        return respacing;
    }
}

bool moveKeys(sqlite::Statement& move, const std::vector<long long>& from,
              const std::vector<long long>& to)
{
    // Old and new keys keep the same order, so rows moving down, taken from
    // the first, and rows moving up, taken from the last, always move into a
    // key no other row holds.
    auto moveOne = [&](std::size_t i) {
        move.bindInt(1, to[i]);
        move.bindInt(2, from[i]);
        return move.run();
    };
    for (std::size_t i = 0; i < to.size(); ++i) {
        if (to[i] < from[i] && !moveOne(i))
            return false;
    }
    for (std::size_t i = to.size(); i-- > 0;) {
        if (to[i] > from[i] && !moveOne(i))
            return false;
    }
    return true;
}

} // namespace positionkeys
