#pragma once

#include <QIcon>
#include <QVector>

namespace ui::Pictures {

// The four 16 x 16 pictures of a two-level tree, drawn by our code:
// 0 selected group, 1 group, 2 leaf, 3 selected leaf.
QVector<QIcon> treePictures();

// The program's icon.
QIcon programIcon();

} // namespace ui::Pictures
