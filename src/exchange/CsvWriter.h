#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// Writes CSV as RFC 4180 lays it out, records ending in CRLF. A field is quoted
// only when it must be for CsvReader, or a spreadsheet, to give it back as it
// is: when it holds a comma, a quote, CR or LF, or starts or ends with a space
// or tab. The bytes are written unchanged, in whatever encoding they are.
class CsvWriter
{
public:
    explicit CsvWriter(std::ostream& out);

    void writeRecord(const std::vector<std::string>& fields);

private:
    void writeField(std::string_view field, bool quote);

    std::ostream& m_out;
};
