#pragma once

#include <functional>
#include <string>

namespace store {

// What is wrong with a catalogue file, apart from its wording, so that the
// program and the data tool can each say it in their own language.
enum class Fault
{
    None,
    BadName,       // the name is not a plain file name
    Missing,       // no such file
    CannotOpen,    // the file system refuses it
    InUse,         // another process holds it locked
    Foreign,       // not an intact catalogue of ours
    StaleJournal,  // the journal beside it belongs to another file
    Numbering,     // an older file's records are not numbered 1 .. N; `record` is N
    Order,         // the order of the records is damaged
    CannotUpgrade, // an older file could not be brought up to date
    Gap,           // record `record` is not where the order puts it
    Unreadable,    // record `record` (0: the records) can't be read
    NotText,       // field `field` of record `record` is not text
    Unrecoverable, // an unfinished change could not be rolled back
    // The field table differs from the layout of the file's alias.
    FieldCount,  // it defines `found` fields where the layout has `expected`
    FieldKind,   // field `field` is of kind `found` where the layout's is of kind `expected`
    FieldLength, // text field `field` holds `found` bytes where the layout's holds `expected`
    FieldName,   // the name of field `field` is not valid text
};

struct Problem
{
    Fault fault = Fault::None;
    long long record = 0;
    int field = 0;
    std::string detail; // SQLite's or the file system's own words, if any
    long long found = 0;
    long long expected = 0;
};

// A journal beside a file is the unfinished part of a write, played back into
// the file by the next read. One that belongs to another file (the catalogue
// replaced by hand meanwhile) would write that file's pages into this one.
enum class Journal
{
    None,    // none, or one SQLite would not play back
    Pending, // this file's own, or one that can't be told apart from it
    Stale,   // another file's
};
Journal journalBeside(const std::string& path);

// The program's own (Chinese) wording of a problem.
std::string describe(const Problem& problem);

// Called when a database turns out damaged while in use: a page that can't be
// read, a record missing from its place in the order, a value that is not text.
// The database then reads as empty from the damaged place on and refuses
// every write; the handler decides what the user sees. It is called while the
// store is at work, so it must not close the database itself.
using DamageHandler = std::function<void(const std::string& alias, const std::string& message)>;

void setDamageHandler(DamageHandler handler);
void reportDamage(const std::string& alias, const std::string& message);

} // namespace store
