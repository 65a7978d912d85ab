#include "HintLines.h"

#include "Catalogues.h"
#include "CatalogueHandle.h"
#include "Text.h"

QStringList HintLines::operator()(std::string_view ingredients)
{
    const std::string table(catalogues::incompatibilityAlias);
    if (!CatalogueHandle::isUnchanged(table, m_stamp)) {
        incompatibility::Pairs read = incompatibility::readPairs(CatalogueHandle::fileOf(table));
        m_pairs = std::move(read.pairs);
        m_stamp = read.stamp;
    }
    QStringList lines;
    // A folk saying, not a medical fact: the words keep that plain.
    for (const incompatibility::Pair& pair : incompatibility::hints(ingredients, m_pairs))
        lines << QStringLiteral("民间有“%1与%2不宜同食”的说法，仅供参考。")
                     .arg(text::toQString(pair.food1), text::toQString(pair.food2));
    return lines;
}
