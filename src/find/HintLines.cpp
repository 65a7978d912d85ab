#include "HintLines.h"

#include "Catalogues.h"
#include "CatalogueHandle.h"
#include "Text.h"

QStringList HintLines::operator()(std::string_view ingredients)
{
    const std::string table = CatalogueHandle::fileOf(std::string(catalogues::incompatibilityAlias));
    const FileStamp now = FileStamp::of(table);
    if (!(now == m_stamp)) {
        m_pairs = incompatibility::readPairs(table).pairs;
        m_stamp = now;
    }
    QStringList lines;
    // A folk saying, not a medical fact: the words keep that plain.
    for (const incompatibility::Pair& pair : incompatibility::hints(ingredients, m_pairs))
        lines << QStringLiteral("民间有“%1与%2不宜同食”的说法，仅供参考。")
                     .arg(text::toQString(pair.food1), text::toQString(pair.food2));
    return lines;
}
