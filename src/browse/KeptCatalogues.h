#pragma once

#include "CatalogueHandle.h"
#include "FileStamp.h"
#include "TreeView.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

// What the main window read of the catalogues it showed before, and the tree
// it built of each, kept while they are not shown, so that going back to one
// costs no read of its file and no build.
// Each is kept with the stamp its file had just before it was read: it is
// shown again only while the file still has that stamp. Any change of the
// file since (a write of ours, a restore, an import by the data tool) changes
// the stamp, and the catalogue is read anew.
class KeptCatalogues final
{
public:
    using TreeItems = std::shared_ptr<ui::TreeView::Items>;
    struct Read
    {
        CatalogueHandle::Opening opening;
        TreeItems tree;
    };

    // The main window now shows `alias` (empty: none), read from its file at
    // `stamp`, with the tree built from the current database of `store`.
    void showing(const std::string& alias, const FileStamp& stamp, const CatalogueHandle& store);
    // Closes the catalogue shown in `store`, keeping what was read of it with
    // its `tree`, unless it was written or found damaged meanwhile.
    void putAway(CatalogueHandle& store, TreeItems tree);
    // What is kept of `alias` while its file is unchanged since it was read;
    // a null `db` otherwise. Nothing of `alias` is kept afterwards.
    Read takeOut(const std::string& alias);
    // Forgets everything kept and closes its files: before files are replaced.
    void clear();

private:
    std::map<std::string, Read> m_kept;
    std::string m_shown;
    FileStamp m_shownStamp;
    std::uint64_t m_shownGeneration = 0;
};
