#pragma once

#include "Browsing.h"

// The operations of the edit toolbar that change the catalogue's structure at
// once. Each asks first, writes in one transaction and rebuilds the tree. Each
// returns true when it ended early: a refusal, a failed write or the answer No
// to a deletion stopped it before anything was written, and the tree was not
// rebuilt. Cancel in an input box, or No to a promotion or demotion, writes
// nothing but still rebuilds the tree.

// 上调: the selected name becomes a category that takes over the names below it
// in its run; the entry itself gets a new name typed by the user.
bool promoteEntry(Browsing& b);

// 下调: the selected category becomes a name under another category, typed by
// the user, together with all its names. A run whose first record is a named
// entry keeps that name: the category's name gets a record of its own in
// front of it.
bool demoteCategory(Browsing& b);

// 删除: the selected entry, or every record of the selected category's text.
bool deleteSelected(Browsing& b);
