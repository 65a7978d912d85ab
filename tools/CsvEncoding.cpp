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

} // namespace

GbkCsv csvToGbk(std::string_view fileBytes)
{
    const bool marked = fileBytes.starts_with(byteOrderMark);
    const std::string_view body = marked ? fileBytes.substr(byteOrderMark.size()) : fileBytes;
    if (text::isValidUtf8(body))
        return {true, text::utf8ToGbk(body), 0};
    if (marked)
        return {false, {}, firstBadLine(body, text::isValidUtf8)};
    if (text::isValidGbk(body))
        return {true, std::string(body), 0};
    // The encoding that fits the file further is the one it was written in, so
    // where that one breaks is where the damage is.
    return {false,
            {},
            std::max(firstBadLine(body, text::isValidUtf8), firstBadLine(body, text::isValidGbk))};
}
