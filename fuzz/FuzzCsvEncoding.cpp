// Any bytes: a file taken is GBK throughout; a file refused names a line it has.
#include "CsvEncoding.h"
#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const GbkCsv csv = csvToGbk(input);
    if (csv.ok) {
        if (!text::isValidGbk(csv.text) || csv.badLine != 0)
            std::abort();
        // Valid UTF-8 is always read as UTF-8, and nothing of it is lost.
        const std::string_view body = input.starts_with("\xEF\xBB\xBF") ? input.substr(3) : input;
        if (text::isValidUtf8(body) && text::gbkToUtf8(csv.text) != body)
            std::abort();
    } else {
        const auto lines = static_cast<int>(std::count(input.begin(), input.end(), '\n')) + 1;
        if (csv.badLine < 1 || csv.badLine > lines || !csv.text.empty())
            std::abort();
    }
    return 0;
}
