/*
 * Writes each record straight to a stream it refers to but does not own, so the stream must
 * outlive the writer.
 */
#include "CsvWriter.h"

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool needsQuotes(std::string_view field)
{
    // The empty test guards front() and back(), which must not be called on an empty view.
    return field.find_first_of(",\"\r\n") != std::string_view::npos ||
           (!field.empty() && (isBlank(field.front()) || isBlank(field.back())));
}

} // namespace

CsvWriter::CsvWriter(std::ostream& out) : m_out(out) {}

void CsvWriter::writeRecord(const std::vector<std::string>& fields)
{
    // A lone empty field would make a blank line, which readers skip.
    const bool loneEmpty = fields.size() == 1 && fields.front().empty();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            m_out << ',';
        writeField(fields[i], loneEmpty || needsQuotes(fields[i]));
    }
    m_out << "\r\n";
}

void CsvWriter::writeField(std::string_view field, bool quote)
{
    if (!quote) {
        m_out << field;
        return;
    }
    m_out << '"';
    for (char c : field) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (c == '"')
            m_out << '"';
        m_out << c;
    }
    m_out << '"';
}
