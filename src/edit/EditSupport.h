#pragma once

#include "Browsing.h"

#include <QString>
#include <string>
#include <string_view>
#include <vector>

class CatalogueHandle;

// What the edit handlers share. Every handler writes the personal catalogue
// only, and each user action is one transaction: it is written whole or not
// at all.
namespace editing {

// Makes the personal catalogue current. False, and nothing to do, when the
// main window does not show it.
bool selectPersonal(Browsing& b);

// An error box (error icon, OK) that stops the action; the focus then goes to
// `focus` when given.
void refuse(Browsing& b, const QString& text, const QString& title, QWidget* focus = nullptr);

// The action's writes were undone: says so, with the file and the cause in the
// box's details. `written` is the handle that wrote, the main window's when
// not given.
void reportFailedWrite(Browsing& b, const QString& text, const QString& title,
                       const CatalogueHandle* written = nullptr);

// The six fields of `record`, category first; the store stays on it.
std::vector<std::string> readEntry(CatalogueHandle& store, int record);

// What a new entry whose category and name some record has already is told.
QString duplicateEntry();

// From the current record on: a record with this category and name, on
// which the store then stands.
bool findDuplicate(CatalogueHandle& store, std::string_view category, std::string_view name);

// Whether `value` fits field `field` of the personal catalogue. When it does
// not, refuses with a box that names the field and its limit in characters,
// and gives `focus` the focus.
bool checkLength(Browsing& b, int field, std::string_view value, QWidget* focus = nullptr);

// Rebuilds the category tree from the personal catalogue.
void rebuildTree(Browsing& b);

} // namespace editing
