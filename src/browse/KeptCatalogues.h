#pragma once

#include "CatalogueHandle.h"
#include "FileStamp.h"

#include <map>
#include <string>

// What the main window read of the catalogues it showed before, kept while
// they are not shown, so that going back to one costs no read of its file.
// Each is kept with the stamp its file had just before it was read: it is
// shown again only while the file still has that stamp. Any change of the
// file since (a write of ours, a restore, an import by the data tool) changes
// the stamp, and the catalogue is read anew.
class KeptCatalogues final
{
public:
    // The main window now shows `alias` (empty: none), read from its file at `stamp`.
    void showing(const std::string& alias, const FileStamp& stamp);
    // Closes the catalogue shown in `store`, keeping what was read of it
    // unless it was found damaged meanwhile.
    void putAway(CatalogueHandle& store);
    // What is kept of `alias` when its file is at `now` still; a null `db`
    // otherwise. Nothing of `alias` is kept afterwards.
    CatalogueHandle::Opening takeOut(const std::string& alias, const FileStamp& now);
    // Forgets everything kept and closes its files: before files are replaced.
    void clear();

private:
    struct Kept
    {
        FileStamp stamp;
        CatalogueHandle::Opening opening;
    };

    std::map<std::string, Kept> m_kept;
    std::string m_shown;
    FileStamp m_shownStamp;
};
