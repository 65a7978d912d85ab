/*
 * Splits CSV text into records with a single forward pass over a view of the data. Each call to
 * next() skips blank lines, then reads fields until a record end, moving one shared position and
 * line counter. The first fault is kept and ends the reading for good. The view does not own its
 * bytes, so they must outlive the reader.
 */
#include "CsvReader.h"

#include <utility>

CsvReader::CsvReader(std::string_view data) : m_data(data) {}

bool CsvReader::next(std::vector<std::string>& fields)
{
    fields.clear();
    // After a fault the position may be in the middle of a field, so no further record is
    // attempted.
    if (!m_error.empty())
        return false;
    while (m_pos < m_data.size() && atRecordEnd())
        skipRecordEnd();
    if (m_pos >= m_data.size())
        return false;

    // Saved now because line breaks inside quoted fields move the line counter on while the record
    // is read.
    m_recordLine = m_line;
    for (;;) {
        std::string field;
        const bool ok = m_data[m_pos] == '"' ? readQuoted(field) : readUnquoted(field);
        if (!ok)
            return false;
        fields.push_back(std::move(field));
        if (m_pos >= m_data.size())
            return true;
        if (m_data[m_pos] == ',') {
            ++m_pos;
            // A comma at the very end still opens one last, empty field.
            if (m_pos >= m_data.size()) {
                // So "a,b," gives three fields, the last one empty.
                fields.emplace_back();
                return true;
            }
            continue;
        }
        skipRecordEnd();
        return true;
    }
}

bool CsvReader::readQuoted(std::string& field)
{
    ++m_pos; // the opening quote
    for (;;) {
        // Each round takes the text up to the next quote. For "a""b" the first run is a; the
        // doubled quote adds one quote and goes on, and the second run is b, giving a"b.
        const std::size_t quote = m_data.find('"', m_pos);
        if (quote == std::string_view::npos)
            return fail(Fault::UnterminatedQuote);
        const std::string_view run = m_data.substr(m_pos, quote - m_pos);
        for (char c : run) {
            if (c == '\n')
                ++m_line;
        }
        field.append(run);
        m_pos = quote + 1;
        if (m_pos < m_data.size() && m_data[m_pos] == '"') {
            field.push_back('"');
            ++m_pos;
            continue;
        }
        break;
    }
    // A closing quote must be followed by a comma, a record end or the end of the data; even a
    // space is refused.
    if (m_pos < m_data.size() && m_data[m_pos] != ',' && !atRecordEnd())
        return fail(Fault::TextAfterQuote);
    return true;
}

bool CsvReader::readUnquoted(std::string& field)
{
    const std::size_t begin = m_pos;
    for (; m_pos < m_data.size(); ++m_pos) {
        const char c = m_data[m_pos];
        if (c == ',' || atRecordEnd())
            break;
        if (c == '"')
            return fail(Fault::StrayQuote);
        if (c == '\r')
            return fail(Fault::BareCarriageReturn);
    }
    field.assign(m_data.substr(begin, m_pos - begin));
    return true;
}

// Needs a position inside the data. substr() shortens itself at the end, so a final lone CR
// compares unequal and is not a record end.
bool CsvReader::atRecordEnd() const
{
    return m_data[m_pos] == '\n' || m_data.substr(m_pos, 2) == "\r\n";
}

void CsvReader::skipRecordEnd()
{
    // Relies on atRecordEnd() having been true: a CR here is then known to have its LF, and both
    // are passed over.
    m_pos += m_data[m_pos] == '\r' ? 2 : 1;
    ++m_line;
}

const char* CsvReader::words(Fault fault)
{
    switch (fault) {
    case Fault::None:
        break;
    case Fault::UnterminatedQuote:
        return "unterminated quoted field";
    case Fault::TextAfterQuote:
        return "unexpected text after a closing quote";
    case Fault::StrayQuote:
        return "quote inside a field that does not start with one";
    case Fault::BareCarriageReturn:
        return "carriage return without line feed outside quotes";
    }
    return "";
}

bool CsvReader::fail(Fault fault)
{
    m_fault = fault;
    m_error = words(fault);
    return false;
}
