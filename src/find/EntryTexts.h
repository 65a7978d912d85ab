#pragma once

#include "FileStamp.h"
#include "CatalogueHandle.h"

#include <QString>
#include <map>
#include <string>

// The texts of found entries as stored, read on demand for what the search
// window shows, through a store of the window's own. Each catalogue is read
// as the file stood when it was searched: a file changed since is opened
// again, and a caller that finds it changed once more knows its hits are out
// of date.
class EntryTexts final
{
public:
    // Makes `alias` the catalogue read from; false when its file is no longer
    // the one `stamp` describes, or can't be opened.
    bool use(const std::string& alias, const FileStamp& stamp);
    // Field `field` of record `record` of the catalogue last used, decoded,
    // as stored (CR LF kept).
    QString field(int record, int field);
    // The name of field `field` of the catalogue last used.
    QString fieldName(int field);

private:
    CatalogueHandle m_store;
    std::map<std::string, FileStamp> m_opened;
};
