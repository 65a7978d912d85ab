#pragma once

#include "MainControls.h"
#include "ProgramState.h"

#include <string_view>

class QWidget;
class RecordStore;

// What the main window's browsing handlers work on.
struct Browsing
{
    RecordStore& store;
    ProgramState& state;
    const MainControls& controls;
    QWidget* window; // owner of the message boxes
};

// Makes the main window's catalogue the current database, or none when its open
// failed: another window may have made its own database current meanwhile.
void selectOwnCatalogue(Browsing& b);

// Writes a stored text into an entry box.
void showText(QWidget* box, std::string_view gbk);
