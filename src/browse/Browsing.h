#pragma once

#include "MainControls.h"
#include "ProgramState.h"

#include <QString>

#include <functional>
#include <string_view>

class QWidget;
class CatalogueHandle;

// What the main window's browsing handlers work on.
struct Browsing
{
    // The main window's catalogue: the current database.
    CatalogueHandle& store;
    ProgramState& state;
    const MainControls& controls;
    QWidget* window; // owner of the message boxes
    // Asked before an action clears the recipe panel (a switch, a refresh, the
    // end of the program): false when the user keeps the text typed there,
    // and the action must not go on. Unset: nothing to ask.
    std::function<bool()> mayClearPanel = {};
    // Told when the entry shown or the history of entries shown has changed,
    // so that 后退 and 前进 can be offered or not. Unset: nobody listens.
    std::function<void()> historyChanged = {};
};

// What mayClearPanel answers; true when it is unset.
bool mayClearPanel(Browsing& b);

// Tells historyChanged, when it is set.
void tellHistoryChanged(Browsing& b);

// Controls that lie under another one (the food panel's under the recipe
// panel, the search group's under the edit toolbar) take no keyboard focus, so
// that no key reaches a box or button the user cannot see. Call after the
// panels or the edit toolbar are shown or hidden.
void keepFocusOffCovered(const MainControls& c);

// A stored text as an entry box shows it: catalogues written on other systems
// end their lines with CR LF, which the boxes show as plain line breaks.
QString displayText(std::string_view gbk);

// Writes a stored text into an entry box.
void showText(QWidget* box, std::string_view gbk);
