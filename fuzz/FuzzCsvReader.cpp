// Any bytes: the reader ends, and what it reads it gives back unchanged once
// CsvWriter has written it.
#include "CsvReader.h"
#include "CsvWriter.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CsvReader reader(input);
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> fields;
    int lastLine = 0;
    while (reader.next(fields)) {
        // Lines only move forward.
        if (reader.recordLine() < lastLine)
            std::abort();
        lastLine = reader.recordLine();
        records.push_back(fields);
    }
    if (!reader.error().empty())
        return 0;

    std::ostringstream written;
    CsvWriter writer(written);
    for (const auto& record : records)
        writer.writeRecord(record);
    const std::string text = written.str();
    CsvReader again(text);
    std::size_t i = 0;
    while (again.next(fields)) {
        // A record of one empty field is a blank line, which the reader skips.
        while (i < records.size() && records[i].size() == 1 && records[i][0].empty())
            ++i;
        if (i >= records.size() || fields != records[i])
            std::abort();
        ++i;
    }
    while (i < records.size() && records[i].size() == 1 && records[i][0].empty())
        ++i;
    if (!again.error().empty() || i != records.size())
        std::abort();
    return 0;
}
