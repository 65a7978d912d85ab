#pragma once

#include <string>
#include <string_view>

// The text of a CSV file in the program's encoding, GBK.
struct GbkCsv
{
    bool ok = false;
    std::string text; // GBK bytes, when ok
    int badLine = 0;  // otherwise the 1-based line of the first byte that does not fit
};

// Files come in UTF-8, with or without a byte order mark, or in GBK (GB18030),
// as spreadsheets on Chinese systems write them. The choice is made once for
// the whole file: valid UTF-8 is converted (Chinese GBK text is practically
// never valid UTF-8), else valid GB18030 is taken as the bytes it is. A byte
// order mark settles it for UTF-8.
GbkCsv csvToGbk(std::string_view fileBytes);
