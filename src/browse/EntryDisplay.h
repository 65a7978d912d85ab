#pragma once

#include "Browsing.h"

// The tree's selection changed: remembers it, sets which edit-toolbar buttons
// make sense for the selected item and shows its entry, or empties the panels
// for a category item.
void onTreeSelectionChanged(Browsing& b);

// Goes to `selectedRecord` and fills the recipe panel, or the food panel.
void showRecipeEntry(Browsing& b);
void showFoodEntry(Browsing& b);

// Fills the recipe panel from the current record without moving; empties it
// when the store stands outside the records.
void showCurrentEntry(Browsing& b);

// Fills one panel from the current record.
void fillRecipePanel(Browsing& b);
void fillFoodPanel(Browsing& b);
