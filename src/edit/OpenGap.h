#pragma once

class CatalogueHandle;

enum class Gap
{
    Before, // the new entry takes record r
    After,  // the new entry takes record r + 1
};

// Frees record f (r, or r + 1) of the current database for a new entry: every
// record from f to the last one moves one place towards the end. Afterwards
// the store stands on record f, which still holds its old texts. False when f
// is not 1 .. N + 1 or the write failed; run it inside a WriteScope with the
// entry's own write, so that both take effect together or not at all.
bool openGap(CatalogueHandle& store, int r, Gap where);
