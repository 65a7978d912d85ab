#pragma once

#include "Browsing.h"

class HandleRegistry;

// 收入我的家庭食疗: copies the entry the main window shows, of the main or the
// dishes catalogue, into the personal catalogue, its six fields byte for
// byte, in one transaction: at the end of the first run of its category, or
// as a new category after the last record. The personal catalogue is written
// through a handle of its own (one of `handles`), whichever catalogue the
// window shows. A food entry, an entry of the personal catalogue, nothing
// shown or an entry the personal catalogue has already (the same category
// and name; for an entry without a name, the category) is refused with a box that says why, and nothing is written. The
// copy comes next in the history, after the entry shown, which stays
// current. True when it was written.
bool collectShownEntry(Browsing& b, HandleRegistry& handles);
