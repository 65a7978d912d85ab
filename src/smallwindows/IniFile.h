#pragma once

#include <QString>

#include <map>
#include <string>
#include <utility>

// An INI file read once: sections in brackets, one item=value per line. The
// file is GBK, like every text of the program; values are given as shown.
class IniFile
{
public:
    // False when the file can't be read; the file is then empty.
    bool read(const QString& path);
    // The value of `item` in `section`, empty when either is missing.
    QString value(const std::string& section, const std::string& item) const;

private:
    std::map<std::pair<std::string, std::string>, std::string> m_values;
};
