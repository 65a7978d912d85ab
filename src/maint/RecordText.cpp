/*
 * Decodes a whole record file or refuses it, telling bad UTF-8 by encoding the result again.
 */
#include "RecordText.h"

std::optional<RecordText> RecordText::read(const QByteArray& text)
{
    const QString decoded = QString::fromUtf8(text);
    if (decoded.isEmpty() || decoded.toUtf8() != text || !decoded.endsWith(QLatin1Char('\n')))
        return std::nullopt;
    // Without the chop, split would add an empty last row.
    QStringList lines = decoded.chopped(1).split(QLatin1Char('\n'));
    RecordText record;
    record.firstLine = lines.takeFirst();
    for (const QString& line : lines)
        record.rows.append(line.split(QLatin1Char('\t')));
    return record;
}
