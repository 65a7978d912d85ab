/*
 * Keeps the chosen entries in memory and mirrors them to a tab-separated file. load() just notes
 * the path; the first call that needs the list reads it through readOnce(), while add(), remove()
 * and clear() change it and write the whole list by save(). toText() and fromText() are the two
 * directions of the format, with category and name held in GBK and written in UTF-8.
 */
#include "MealPlan.h"

#include "DurableFiles.h"
#include "Text.h"

#include <QByteArray>
#include <QFile>
#include <algorithm>

namespace mealplan {

namespace {

const std::string header = "数据库\t分类\t名称";

// Converts before escaping, since the second byte of a GBK character can be 0x5C, the backslash;
// in UTF-8 no byte of a multi-byte character can be.
std::string escaped(std::string_view gbk)
{
    std::string out;
    for (const char c : text::gbkToUtf8(gbk)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescaped(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '\\' || i + 1 == utf8.size()) {
            out += utf8[i];
            continue;
        }
        const char next = utf8[++i];
        // Two backslashes and a t give one backslash and a t, as the second backslash is consumed
        // here.
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text::utf8ToGbk(out);
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    // n separators give n + 1 parts, so text ending in a line feed has an empty last part, which
    // fromText() drops for want of three fields.
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, begin)) {
        parts.push_back(text.substr(begin, at - begin));
        begin = at + 1;
    }
    parts.push_back(text.substr(begin));
    return parts;
}

} // namespace

std::string toText(const std::vector<Entry>& entries)
{
    std::string out = header + "\n";
    for (const Entry& entry : entries)
        out += entry.alias + "\t" + escaped(entry.category) + "\t" + escaped(entry.name) + "\n";
    return out;
}

std::vector<Entry> fromText(std::string_view text)
{
    std::vector<Entry> entries;
    std::vector<std::string_view> lines = split(text, '\n');
    for (std::string_view& line : lines) {
        if (line.ends_with('\r'))
            line.remove_suffix(1);
    }
    if (lines.empty() || lines.front() != header)
        return entries;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string_view> fields = split(lines[i], '\t');
        if (fields.size() != 3 || fields[0].empty())
            continue;
        Entry entry{std::string(fields[0]), unescaped(fields[1]), unescaped(fields[2])};
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(std::move(entry));
    }
    return entries;
}

void MealPlan::load(const std::string& path, bool writable)
{
    m_path = path;
    m_writable = writable;
    m_entries.clear();
    m_read = false;
}

void MealPlan::readOnce() const
{
    if (m_read)
        return;
    // Set before the file is opened, so a file that can't be read is tried once and leaves the
    // list empty.
    m_read = true;
    QFile file(QFile::decodeName(QByteArray::fromStdString(m_path)));
    if (!m_path.empty() && file.open(QIODevice::ReadOnly))
        m_entries = fromText(file.readAll().toStdString());
}

const std::vector<Entry>& MealPlan::entries() const
{
    readOnce();
    return m_entries;
}

bool MealPlan::contains(const Entry& entry) const
{
    readOnce();
    return std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end();
}

bool MealPlan::add(const Entry& entry)
{
    if (contains(entry))
        return false;
    // contains() has read the file by now; otherwise save() would replace it with this entry
    // alone.
    m_entries.push_back(entry);
    save();
    return true;
}

void MealPlan::remove(int index)
{
    readOnce();
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    m_entries.erase(m_entries.begin() + index);
    save();
}

void MealPlan::clear()
{
    // Counts as read, or a later readOnce() would load the old entries again when the write fails
    // or isn't allowed.
    m_read = true;
    m_entries.clear();
    save();
}

void MealPlan::save()
{
    m_writeError.clear();
    if (m_writable && !m_path.empty())
        durable::replaceFile(m_path, toText(m_entries), m_writeError);
}

} // namespace mealplan
