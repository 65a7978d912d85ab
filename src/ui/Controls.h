#pragma once

#include <QRect>
#include <QString>
#include <Qt>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// Controls placed the way every window of the program lays them out: at a
// fixed pixel place inside their parent, named by their layout name.
namespace ui {

template <typename Widget>
Widget* place(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* widget = new Widget(parent);
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

QLabel* label(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption);
QPushButton* button(QWidget* parent, const QString& name, const QRect& geometry,
                    const QString& caption);
// In the program's group box look the frame line runs through the title, so
// that controls placed 13 to 16 px below the top edge sit clear of it.
QGroupBox* group(QWidget* parent, const QString& name, const QRect& geometry,
                 const QString& caption);
// A multi-line text box with a vertical scroll bar; its lines wrap, and Tab
// moves on to the next control.
QPlainTextEdit* memoBox(QWidget* parent, const QString& name, const QRect& geometry);

// The window type of a secondary window owned by the main window. Under X11
// Qt marks dialogs, not plain windows, as transient for their owner
// (WM_TRANSIENT_FOR): the window manager then keeps them above the main window
// while a click in the main window still gives it the keyboard.
inline constexpr Qt::WindowType ownedWindow = Qt::Dialog;

// Where a window whose frame is `outer` goes so that the whole of it lies in
// `area` (a screen's free area), moved as little as it can be; one larger than
// the area keeps to its top left corner.
QPoint insideArea(const QRect& outer, const QRect& area);

// Makes `window` one of the program's secondary windows: named, captioned,
// placed by its layout's outer rectangle (see placeWindow), closed by Esc,
// deleted when it is closed, and no reason for the program to go on once the
// main window closes.
void setUpSecondaryWindow(QWidget* window, const QString& name, const QString& caption,
                          const QRect& outer);

// Places a secondary window by its layout's outer rectangle, which counts a
// classic frame: 3-pixel borders and a 19-pixel caption. The client area is
// what remains, fixed in size; the desktop adds its own frame around it.
void placeWindow(QWidget* window, const QRect& outer);

} // namespace ui
