#pragma once

namespace ui {

// Lets assistive tools read a TreeView as a tree: one item per shown row, with
// its text, place, and whether it is selected, current, open or closed.
// Installing it more than once does nothing more.
void installTreeViewAccessible();

} // namespace ui
