#pragma once

#include "FileStamp.h"
#include "IncompatibilityHints.h"

#include <QStringList>
#include <string_view>
#include <vector>

// What an entry's ingredients say about foods the incompatibility table
// pairs: one line for each pair both of whose foods they name. The table is
// read from xksj.edb once, and again whenever the file changes.
class HintLines final
{
public:
    // "民间有“X与Y不宜同食”的说法，仅供参考。" for each pair named by
    // `ingredients` (field 3 of an entry, GBK), in the table's order.
    QStringList operator()(std::string_view ingredients);

    // Every pair of the table, as the file stands now.
    const std::vector<incompatibility::Pair>& pairs();
    // The line said of `pair`.
    static QString line(const incompatibility::Pair& pair);

private:
    FileStamp m_stamp;
    std::vector<incompatibility::Pair> m_pairs;
};
