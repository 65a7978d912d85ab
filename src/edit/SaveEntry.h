#pragma once

#include "Browsing.h"

// 保存 (按钮4, and 按钮2 beneath it): carries out the operation the open edit
// session was started for, with the recipe panel's six boxes: 添加 appends an
// entry, 编辑 overwrites the selected one, 前插 and 后插 insert one before or
// after the item selected last (编辑 on a category item whose run starts with
// a named entry puts the new category into a record of its own right before
// the run, so that the entry keeps its name). The boxes are checked first; a
// refusal writes nothing and keeps the session open with the boxes as typed.
// A completed save ends the session, rebuilds the tree and selects the same
// index again, and returns true.
bool saveEdit(Browsing& b);
