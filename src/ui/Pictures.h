#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVector>

namespace ui::Pictures {

// The four 16 x 16 pictures of a two-level tree, drawn by our code:
// 0 selected group, 1 group, 2 leaf, 3 selected leaf.
QVector<QIcon> treePictures();

// The program's icon.
QIcon programIcon();
// The program's icon drawn at `pixels` x `pixels`, for the desktop's icon theme.
QPixmap programIconAt(int pixels);

} // namespace ui::Pictures
