#pragma once

#include "Browsing.h"

namespace catalogues {
struct Catalogue;
}

// Shows `catalogue` in the main window: arranges the navigation bar so that its
// button stands right above the tree, shows its panel, closes every database,
// opens it and rebuilds the tree from it (or reports that it failed to open).
void switchCatalogue(Browsing& b, const catalogues::Catalogue& catalogue);
