/*
 * Converts between GBK bytes, QString and UTF-8, checks the encoding of bytes and trims blanks.
 * The conversions between GBK and UTF-8 go by way of QString.
 */
#include "Text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace text {

QString toQString(std::string_view gbk)
{
    // GB18030 extends GBK, so GBK text decodes unchanged and four-byte characters are accepted as
    // well.
    QStringDecoder decoder("GB18030");
    return decoder.decode(QByteArrayView(gbk.data(), static_cast<qsizetype>(gbk.size())));
}

Bytes fromQString(const QString& s)
{
    QStringEncoder encoder("GB18030");
    const QByteArray bytes = encoder.encode(s);
    return Bytes(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string gbkToUtf8(std::string_view gbk)
{
    return toQString(gbk).toStdString();
}

Bytes utf8ToGbk(std::string_view utf8)
{
    return fromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

bool isValidUtf8(std::string_view bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of a state kept for the next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: the text has to be produced for errors to be seen.
    const QString decoded =
        decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decoder.hasError();
}

bool isValidGbk(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // Checks the form only, not whether a code is assigned. For example, 41 is one byte, D6 D0 two
    // and 81 30 81 30 four. Whole characters are stepped over because a second byte may look like
    // ASCII.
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
        // GB18030 four-byte form: lead, digit, lead, digit.
        if (second >= 0x30 && second <= 0x39 && i + 3 < size && p[i + 2] >= 0x81 &&
            p[i + 2] <= 0xFE && p[i + 3] >= 0x30 && p[i + 3] <= 0x39) {
            i += 4;
            continue;
        }
        return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s)
{
    // These bytes are all below 0x30, so none can be the second byte of a GBK character and
    // trimming never splits one. The result points into the caller's bytes.
    constexpr std::string_view blanks = " \t\r\n";
    const auto begin = s.find_first_not_of(blanks);
    if (begin == std::string_view::npos)
        return {};
    const auto end = s.find_last_not_of(blanks);
    return s.substr(begin, end - begin + 1);
}

} // namespace text
