#pragma once

class RecordStore;

enum class Gap
{
    Before, // the new entry takes record r
    After,  // the new entry takes record r + 1
};

// Frees record f (r, or r + 1) of the current database for a new entry: an
// empty record is appended and every record from f to the old last one moves
// one place towards the end, rewritten from the end backwards. Afterwards the
// store stands on record f, which still holds its old texts. False when f is
// not 1 .. N + 1 or a write failed; run it inside a WriteScope so that a
// failure undoes the whole shift.
bool openGap(RecordStore& store, int r, Gap where);
