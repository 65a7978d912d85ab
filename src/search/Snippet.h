#pragma once

#include "FullTextSearch.h"

#include <QString>

namespace fulltext {

// A short piece of a text around a hit, for one line of a list.
struct Snippet
{
    QString text;
    Span span; // the hit within `text`, in characters (code points)
};

// Up to `context` characters of `text` on each side of `span` (in
// characters, as search() gives it), with "…" where the text is cut. Line
// breaks (CR LF, CR or LF) and tabs show as one space each. A span reaching
// past the text is cut at its end.
Snippet snippet(const QString& text, Span span, int context = 12);

// The same span counted in UTF-16 code units of `text`, as QString and the
// widgets count: a character outside the Basic Multilingual Plane is two.
Span utf16Span(const QString& text, Span span);

} // namespace fulltext
