/*
 * Turns an ingredients text into one line for each food pair it names. The pairs come from a kept
 * list, which is read again when the table's file no longer matches the stamp of the last read.
 */
#include "HintLines.h"

#include "Catalogues.h"
#include "CatalogueHandle.h"
#include "Text.h"

QStringList HintLines::operator()(std::string_view ingredients)
{
    QStringList lines;
    for (const incompatibility::Pair& pair : incompatibility::hints(ingredients, pairs()))
        lines << line(pair);
    return lines;
}

// The reference is to the kept list, whose contents a later call may replace.
const std::vector<incompatibility::Pair>& HintLines::pairs()
{
    const std::string table(catalogues::incompatibilityAlias);
    if (!CatalogueHandle::isUnchanged(table, m_stamp)) {
        incompatibility::Pairs read = incompatibility::readPairs(CatalogueHandle::fileOf(table));
        m_pairs = std::move(read.pairs);
        m_stamp = read.stamp;
    }
    return m_pairs;
}

QString HintLines::line(const incompatibility::Pair& pair)
{
    // A folk saying, not a medical fact: the words keep that plain.
    return QStringLiteral("民间有“%1与%2不宜同食”的说法，仅供参考。")
        .arg(text::toQString(pair.food1), text::toQString(pair.food2));
}
