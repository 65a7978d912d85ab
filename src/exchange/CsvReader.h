#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Reads CSV text as RFC 4180 lays it out, one record at a time. Every byte of a
// field is kept as it is: spaces around it, line breaks inside quotes (CRLF or
// LF), doubled quotes turned into one. Records end in CRLF or LF, the last one
// possibly in neither.
//
// The bytes may be ASCII-compatible text in any encoding in which a comma, a
// quote, CR and LF never occur inside a character: UTF-8, GBK and GB18030.
//
// A blank line between records is skipped rather than read as a record of one
// empty field: a catalogue never has a single field, and editors often leave
// an empty line at the end of a file.
class CsvReader
{
public:
    // What makes the input malformed.
    enum class Fault
    {
        None,
        UnterminatedQuote,  // a quoted field runs to the end of the data
        TextAfterQuote,     // a closing quote followed by more than a comma or a line end
        StrayQuote,         // a quote inside a field that does not start with one
        BareCarriageReturn, // CR without LF outside quotes
    };

    explicit CsvReader(std::string_view data);

    // Reads the next record into `fields`. False at the end of the data and at
    // malformed input, which error() then describes.
    bool next(std::vector<std::string>& fields);

    // 1-based physical line on which the record last read, or the malformed
    // one, starts.
    int recordLine() const { return m_recordLine; }
    // Empty unless the input is malformed.
    const std::string& error() const { return m_error; }
    Fault fault() const { return m_fault; }
    // The words error() gives for `fault`.
    static const char* words(Fault fault);

private:
    bool readQuoted(std::string& field);
    bool readUnquoted(std::string& field);
    bool atRecordEnd() const;
    void skipRecordEnd();
    bool fail(Fault fault);

    std::string_view m_data;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_recordLine = 0;
    std::string m_error;
    Fault m_fault = Fault::None;
};
