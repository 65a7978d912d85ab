#pragma once

#include "Browsing.h"

// A click on the edit toolbar (工具条2), by button index: records the chosen
// operation in editMode and prepares the recipe panel's boxes for it, or
// carries it out at once (上移, 下移, 上调, 下调, 删除), then gives the tree the
// focus and selects the item selected last. Works on the personal catalogue
// only; the buttons that act on the selected item do nothing while none is.
void onEditToolbarClick(Browsing& b, int index);

// 取消 (按钮5, and 按钮3 beneath it): empties the recipe panel's boxes and
// rebuilds the tree. Writes nothing.
void cancelEdit(Browsing& b);
