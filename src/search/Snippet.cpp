/*
 * Cuts a piece of text around a hit and tells where the hit lies in it. snippet() works in code
 * points and notes the hit's place while it builds the output, since the leading ellipsis and
 * dropped line feeds shift it; utf16Span() turns such a span into code units.
 */
#include "Snippet.h"

#include <QList>

#include <algorithm>

namespace fulltext {

Snippet snippet(const QString& text, Span span, int context)
{
    const QList<uint> characters = text.toUcs4();
    const auto count = static_cast<int>(characters.size());
    // In a text of 5 characters, a span at 3 of length 4 gives start 3 and end 5.
    const int start = std::clamp(span.start, 0, count);
    const int end = std::clamp(span.start + std::max(span.length, 0), start, count);
    const int from = std::max(0, start - context);
    const int to = std::min(count, end + context);

    Snippet result;
    std::u32string shown;
    if (from > 0)
        shown += U'…';
    for (int i = from; i < to; ++i) {
        if (i == start)
            result.span.start = static_cast<int>(shown.size());
        if (i == end)
            result.span.length = static_cast<int>(shown.size()) - result.span.start;
        const char32_t c = characters[i];
        // CR LF is one line break: its LF shows nothing of its own.
        if (c == '\n' && i > from && characters[i - 1] == '\r')
            continue;
        shown += c == '\r' || c == '\n' || c == '\t' ? U' ' : c;
    }
    // The loop stops short of `to`, so a hit starting or ending there is noted here, before the
    // closing ellipsis.
    if (start == to)
        result.span.start = static_cast<int>(shown.size());
    if (end == to)
        result.span.length = static_cast<int>(shown.size()) - result.span.start;
    if (to < count)
        shown += U'…';
    result.text = QString::fromUcs4(shown.data(), static_cast<qsizetype>(shown.size()));
    return result;
}

Span utf16Span(const QString& text, Span span)
{
    const qsizetype size = text.size();
    qsizetype unit = 0;
    int character = 0;
    // Goes on from where the last call stopped, so the start must be asked for before the end.
    auto advanceTo = [&](int wanted) {
        while (character < wanted && unit < size) {
            unit +=
                text[unit].isHighSurrogate() && unit + 1 < size && text[unit + 1].isLowSurrogate()
                    ? 2
                    : 1;
            ++character;
        }
        return static_cast<int>(unit);
    };
    const int start = advanceTo(span.start);
    const int end = advanceTo(span.start + span.length);
    return {start, end - start};
}

} // namespace fulltext
