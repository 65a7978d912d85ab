#pragma once

#include <QString>

#include <string>
#include <string_view>

// The program's texts are GBK byte strings held in std::string: stored as the
// bytes they are, compared byte for byte, measured in bytes. GB18030, GBK's
// superset, is used for conversion so that a character outside GBK typed by
// the user is kept rather than lost. Conversion to QString happens only at the
// widget boundary.
namespace text {

using Bytes = std::string;

QString toQString(std::string_view gbk);
Bytes fromQString(const QString& s);

// UTF-8 <-> GBK for files written by other programs (CSV).
std::string gbkToUtf8(std::string_view gbk);
Bytes utf8ToGbk(std::string_view utf8);

bool isValidUtf8(std::string_view bytes);
// Appends one character as UTF-8; a surrogate, which UTF-8 can't hold, as U+FFFD.
void appendUtf8(char32_t c, std::string& out);
// Well-formed GB18030 (which includes every GBK sequence).
bool isValidGbk(std::string_view bytes);

// Removes leading and trailing spaces, tabs, line breaks and ideographic
// (full-width) spaces, as an input method types them.
std::string_view trimmed(std::string_view s);

// The search comparison: true when `query` matches `text`, whole or in part,
// as TextMatch.h describes: by characters, traditional or simplified, or by
// pinyin. The switches make letter case, and full-width against half-width
// forms (ＡＢＣ１２３ against ABC123), count as equal.
bool matchText(std::string_view query, std::string_view text, bool ignoreCase, bool ignoreWidth);

inline std::size_t byteLength(std::string_view s) { return s.size(); }

} // namespace text
