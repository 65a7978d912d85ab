#pragma once

#include "Browsing.h"

namespace catalogues {
struct Catalogue;
}

// Shows record `record` of `catalogue` in the main window, as a user would
// reach it: the catalogue as its navigation button shows it (unless it is
// shown already), then the entry's tree item selected, its category
// expanded and the item scrolled into view, and the entry in the panel. A
// category-only record selects its category's item. False, with nothing
// changed, when the user keeps text typed into the panel (see mayClearPanel)
// or the catalogue can't be opened.
bool goToEntry(Browsing& b, const catalogues::Catalogue& catalogue, int record);
