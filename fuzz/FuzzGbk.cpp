// Any bytes, read as GB18030 and as UTF-8: valid text survives the way to the
// other encoding and back byte for byte, and a conversion always gives valid text.
#include "Text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    const std::string utf8 = text::gbkToUtf8(input);
    if (!text::isValidUtf8(utf8))
        std::abort();
    if (text::isValidGbk(input) && text::utf8ToGbk(utf8) != input)
        std::abort();

    if (text::isValidUtf8(input)) {
        const std::string gbk = text::utf8ToGbk(input);
        if (!text::isValidGbk(gbk) || text::gbkToUtf8(gbk) != input)
            std::abort();
    }
    return 0;
}
