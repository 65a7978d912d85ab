#pragma once

#include "Browsing.h"

namespace catalogues {
struct Catalogue;
}
namespace ui {
class TreeView;
}

// The item that stands for `record`: its name item, or for a record without
// a name the item of the category whose run holds it; -1 when the tree has
// none.
int itemOfRecord(const ui::TreeView& tree, int record);

// Shows record `record` of the catalogue shown as a click on its tree item
// would: the item selected, its category expanded and the item scrolled into
// view, the edit buttons set for it and the entry in the panel, so that the
// tree, the buttons and the panel agree. A category-only record shows in the
// panel under its category's item; a record without a name that its
// category's item does not stand for leaves the panel as that item's click
// does, empty.
void selectEntry(Browsing& b, int record);

// Shows record `record` of `catalogue` in the main window, as a user would
// reach it: the catalogue as its navigation button shows it (unless it is
// shown already), then the entry as selectEntry() shows it. False, with
// nothing changed, when the user keeps text typed into the panel (see
// mayClearPanel) or the catalogue can't be opened.
bool goToEntry(Browsing& b, const catalogues::Catalogue& catalogue, int record);

// Whether 后退 (-1) or 前进 (+1) has an entry of the history to go to.
bool canWalkHistory(const Browsing& b, int direction);

// 后退 (-1) and 前进 (+1): shows the entry before or after the current one
// of the history, switching catalogue as its navigation button would and
// selecting it in the tree, without making that a step of the history. An
// entry whose record no longer holds its category and name, and no other
// record does, was deleted since: it is dropped and passed over. False when
// nothing was shown.
bool walkHistory(Browsing& b, int direction);
