/*
 * Parses section-and-item text into one map keyed by the pair of both names, which value() then
 * searches; another read() drops everything stored before.
 */
#include "IniFile.h"

#include "Text.h"

#include <QFile>

bool IniFile::read(const QString& path)
{
    m_values.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    std::string section;
    for (const QByteArray& raw : bytes.split('\n')) {
        const std::string line(text::trimmed(std::string_view(raw.constData(), raw.size())));
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Splits at the first equals sign only, so `a=b=c` stores `b=c` under `a`. A repeated item
        // overwrites the earlier one, and items before any section line go under an empty section
        // name.
        m_values[{section, std::string(text::trimmed(std::string_view(line).substr(0, equals)))}] =
            std::string(text::trimmed(std::string_view(line).substr(equals + 1)));
    }
    return true;
}

QString IniFile::value(const std::string& section, const std::string& item) const
{
    const auto found = m_values.find({section, item});
    return found == m_values.end() ? QString() : text::toQString(found->second);
}
