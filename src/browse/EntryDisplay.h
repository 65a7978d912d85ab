#pragma once

#include "Browsing.h"

// The tree's selection changed: remembers it, sets which edit-toolbar buttons
// make sense for the selected item and shows its entry, or empties the panels
// for a category item.
void onTreeSelectionChanged(Browsing& b);

// Nothing is selected (after a switch, or a rebuild that selected nothing):
// the twelve boxes are empty, and of the edit buttons only those that need no
// selected item, 添加 and 查询, can be used.
void showNoSelection(Browsing& b);

// Whether savedSelection indexes the tree of the catalogue shown, rather than
// a tree that another catalogue had.
bool ownsSelection(const Browsing& b);

// After the tree was rebuilt: selects savedSelection again when it indexes
// this catalogue's tree, and shows the no-selection state when that leaves
// nothing selected.
void selectAgain(Browsing& b);

// Goes to `selectedRecord` and fills the recipe panel, or the food panel.
void showRecipeEntry(Browsing& b);
void showFoodEntry(Browsing& b);

// Fills one panel from the current record.
void fillRecipePanel(Browsing& b);
void fillFoodPanel(Browsing& b);
