#pragma once

#include "Browsing.h"

// 上移 (d = -1) and 下移 (d = +1): the selected entry changes places with the
// neighbouring record inside its category, in one transaction. The two tree
// items swap texts and savedSelection follows the entry; when a record without
// a name lay between the two items, the tree is rebuilt instead so that it
// shows the file as it now is. Does nothing unless a name item with a name item
// of the same category in direction d is selected.
void moveEntry(Browsing& b, int d);
