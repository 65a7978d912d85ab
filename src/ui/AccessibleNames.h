#pragma once

class QGroupBox;
class QString;
class QWidget;

namespace ui {

// Gives every control under `root` that has no accessible name yet the name a
// screen reader should speak: a button its caption (or tooltip; "空白按钮" when
// it has neither), a text box the caption of its label (the label's buddy) or
// else the title of its group or window, a group box its title, a tree "目录".
// Captions lose their closing colon.
void nameControls(QWidget* root);

// Sets a group's title, and the name a screen reader speaks for it with it:
// the name nameControls() gave would otherwise stay the first title's.
void retitle(QGroupBox* group, const QString& title);

// Names the window's controls each time it is shown, so that controls made
// after its constructor are named too.
void nameControlsWhenShown(QWidget* window);

} // namespace ui
