#pragma once

#include <QString>

#include <string>

// What backup and restore say of the files they handle, by name, and how
// they hand a path to the durable-file layer.
namespace filenames {

// A name of a file in its folder itself: not empty, no separator, neither
// "." nor "..". The records and the manifest name files only so, and a name
// read back from one that isn't is refused.
bool isPlainName(const QString& name);

// A path as the file system takes it.
std::string native(const QString& path);

// "NAME：WHY", the line that says what went wrong with one file; `why` as
// the system or the durable-file layer worded it.
QString cause(const QString& name, const QString& why);
QString cause(const QString& name, const std::string& why);

} // namespace filenames
