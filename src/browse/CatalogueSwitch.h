#pragma once

#include "Browsing.h"
#include "CatalogueHandle.h"
#include "FileStamp.h"
#include "KeptCatalogues.h"

namespace catalogues {
struct Catalogue;
}

// Shows `catalogue` in the main window: arranges the navigation bar so that its
// button stands right above the tree, shows its panel, closes every database,
// opens it and rebuilds the tree from it (or reports that it failed to open).
// A catalogue shown before whose file has not changed since is not read again.
// Nothing is selected afterwards, and the panel shows so. False, with nothing
// changed, when the user keeps text typed into the panel (see mayClearPanel).
bool switchCatalogue(Browsing& b, const catalogues::Catalogue& catalogue);

// The same in two halves, for a catalogue read on another thread meanwhile:
// the first arranges the window and closes every database; the second takes
// what CatalogueHandle::read gave and builds the tree, or puts back `tree` when
// it was kept from before (or reports the failure).
void beginSwitch(Browsing& b, const catalogues::Catalogue& catalogue);
void finishSwitch(Browsing& b, const catalogues::Catalogue& catalogue,
                  CatalogueHandle::Opening opening, KeptCatalogues::TreeItems tree = {});
