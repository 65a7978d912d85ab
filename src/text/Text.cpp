#include "Text.h"

#include "TextMatch.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <vector>

namespace text {

namespace {

// Each text is converted on its own, and a leading U+FEFF is a character of the
// text, not a byte order mark to drop.
constexpr auto keepEverything =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

bool isAscii(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QString toQString(std::string_view gbk)
{
    const QByteArrayView bytes(gbk.data(), static_cast<qsizetype>(gbk.size()));
    if (isAscii(gbk))
        return QString::fromLatin1(bytes);
    // Opening the converter is the dear part: keep one per thread.
    thread_local QStringDecoder decoder("GB18030", keepEverything);
    return decoder.decode(bytes);
}

Bytes fromQString(const QString& s)
{
    thread_local QStringEncoder encoder("GB18030", QStringConverter::Flag::Stateless);
    // The GB18030 encoder drops a leading U+FEFF whatever the flags say (and
    // with ConvertInitialBom drops it anywhere): lead with a one-byte character
    // and take it off again.
    if (s.startsWith(QChar(0xFEFF))) {
        const QByteArray bytes = encoder.encode(QLatin1Char(' ') + s);
        return Bytes(bytes.constData() + 1, static_cast<std::size_t>(bytes.size() - 1));
    }
    const QByteArray bytes = encoder.encode(s);
    return Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string gbkToUtf8(std::string_view gbk)
{
    return toQString(gbk).toStdString();
}

Bytes utf8ToGbk(std::string_view utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, keepEverything);
    const QString decoded = decoder.decode(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
    return fromQString(decoded);
}

bool isValidUtf8(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the text has to be produced for errors to be seen.
    const QString decoded =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

void appendUtf8(char32_t c, std::string& out)
{
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isValidGbk(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead == 0x80 || lead == 0xFF || i + 1 >= size)
            return false;
        const unsigned char second = p[i + 1];
        if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
            i += 2;
            continue;
        }
        // GB18030 four-byte form: lead, digit, lead, digit, and only where the
        // standard maps it: the rest of the BMP (81 30 81 30 .. 84 31 A4 39) or
        // the supplementary planes (90 30 81 30 .. E3 32 9A 35).
        if (second >= 0x30 && second <= 0x39 && i + 3 < size && p[i + 2] >= 0x81 &&
            p[i + 2] <= 0xFE && p[i + 3] >= 0x30 && p[i + 3] <= 0x39) {
            const long linear =
                (((lead - 0x81L) * 10 + (second - 0x30)) * 126 + (p[i + 2] - 0x81)) * 10 +
                (p[i + 3] - 0x30);
            constexpr long lastBmp = 39419;          // 84 31 A4 39
            constexpr long firstSupplementary = 189000; // 90 30 81 30
            if (linear > lastBmp &&
                (linear < firstSupplementary || linear > firstSupplementary + 0xFFFFF))
                return false;
            i += 4;
            continue;
        }
        return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    // Walk character by character: the ideographic space A1 A1 is two bytes,
    // and only a character boundary tells it from the end of another character.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t size = s.size();
    std::size_t begin = size;
    std::size_t end = 0;
    for (std::size_t i = 0; i < size;) {
        std::size_t length = 1;
        bool blank = p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n';
        if (p[i] >= 0x81 && i + 1 < size) {
            length = p[i + 1] >= 0x30 && p[i + 1] <= 0x39 && i + 3 < size ? 4 : 2;
            blank = length == 2 && p[i] == 0xA1 && p[i + 1] == 0xA1;
        }
        if (!blank) {
            begin = std::min(begin, i);
            end = i + length;
        }
        i += length;
    }
    return begin < end ? s.substr(begin, end - begin) : std::string_view();
}

bool matchText(std::string_view query, std::string_view text, bool ignoreCase, bool ignoreWidth)
{
    thread_local std::vector<SearchUnit> units;
    foldForSearch(text, ignoreCase, ignoreWidth, units);
    return SearchQuery(query, ignoreCase, ignoreWidth).matches(units.data(), units.size());
}

} // namespace text
