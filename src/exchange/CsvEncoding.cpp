#include "CsvEncoding.h"

#include "Text.h"

#include <algorithm>

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// LF never occurs inside a UTF-8 or GB18030 character, so a file is valid
// exactly when each of its lines is. 0 when all are.
int firstBadLine(std::string_view bytes, bool (*isValid)(std::string_view))
{
    int line = 1;
    for (std::size_t start = 0;; ++line) {
        const std::size_t end = bytes.find('\n', start);
        if (!isValid(bytes.substr(start, end == std::string_view::npos ? end : end - start)))
            return line;
        if (end == std::string_view::npos)
            return 0;
        start = end + 1;
    }
}

// Of the bytes above ASCII, the share that stands in well-formed UTF-8
// sequences. UTF-8 cut in a few places keeps nearly all; GBK text, whose
// characters only now and then happen to look like UTF-8, keeps few.
double utf8Share(std::string_view bytes)
{
    std::size_t inSequences = 0;
    std::size_t high = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        const bool whole = length > 0 && i + length <= bytes.size() &&
                           text::isValidUtf8(bytes.substr(i, length));
        high += whole ? length : 1;
        inSequences += whole ? length : 0;
        i += whole ? length : 1;
    }
    return high == 0 ? 0.0 : static_cast<double>(inSequences) / static_cast<double>(high);
}

} // namespace

GbkCsv csvToGbk(std::string_view fileBytes)
{
    const bool marked = fileBytes.starts_with(byteOrderMark);
    const std::string_view body = marked ? fileBytes.substr(byteOrderMark.size()) : fileBytes;
    if (text::isValidUtf8(body))
        return {true, text::utf8ToGbk(body), 0};
    // UTF-8 but for a few broken sequences is damaged UTF-8, not GBK.
    if (marked || utf8Share(body) >= 0.9)
        return {false, {}, firstBadLine(body, text::isValidUtf8)};
    if (text::isValidGbk(body))
        return {true, std::string(body), 0};
    // The encoding that fits the file further is the one it was written in, so
    // where that one breaks is where the damage is.
    return {false,
            {},
            std::max(firstBadLine(body, text::isValidUtf8), firstBadLine(body, text::isValidGbk))};
}
