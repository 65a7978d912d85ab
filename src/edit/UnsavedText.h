#pragma once

#include "Browsing.h"

// Text typed into the recipe panel for an edit (添加, 编辑, 前插, 后插) that
// 保存 has not stored yet.
namespace editing {

// Whether an edit session is open and the user has changed its boxes since
// the program last filled them.
bool hasUnsavedText(const Browsing& b);

// Before the panel is cleared (the program ends, the catalogue changes):
// when there is unsaved text, asks "当前条目已修改，是否保存？". 是 saves it
// and answers whether the save succeeded; 否 drops it, emptying the boxes;
// 取消 keeps it and answers false. True at once when there is nothing to ask.
bool settleUnsavedText(Browsing& b);

} // namespace editing
