#pragma once

#include "CatalogueHandle.h"
#include "FileStamp.h"

#include <QString>
#include <map>
#include <memory>
#include <string>

class HandleRegistry;

// The texts of found entries as stored, read on demand for what the search
// window shows, through a handle of the window's own for each catalogue.
// Each catalogue is read as the file stood when it was searched: a file
// changed since is opened again, and a caller that finds it changed once
// more knows its hits are out of date.
class EntryTexts final
{
public:
    // The handles join `handles`, so that a restore or a clearing can close
    // them while it replaces files.
    explicit EntryTexts(HandleRegistry& handles);

    // Makes `alias` the catalogue read from; false when its file is no longer
    // the one `stamp` describes, or can't be opened.
    bool use(const std::string& alias, const FileStamp& stamp);
    // Field `field` of record `record` of the catalogue last used, decoded,
    // as stored (CR LF kept).
    QString field(int record, int field);
    // The name of field `field` of the catalogue last used.
    QString fieldName(int field);

private:
    HandleRegistry& m_handles;
    std::map<std::string, std::unique_ptr<CatalogueHandle>> m_open;
    CatalogueHandle* m_used = nullptr;
};
