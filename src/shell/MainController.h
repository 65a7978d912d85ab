#pragma once

#include "Browsing.h"

#include <QObject>
#include <QPointer>

class IncompatibilityWindow;
class MainWindow;

// Connects the main window's controls and commands to their handlers, and runs
// what happens when the window has been created.
class MainController final : public QObject
{
    Q_OBJECT

public:
    MainController(RecordStore& store, ProgramState& state, MainWindow& window);

    // The created event: shows the window, makes sure the personal catalogue
    // exists and opens the main catalogue.
    void onMainWindowCreated();

    Browsing& browsing() { return m_browsing; }

private:
    void connectControls();
    void connectCommands();
    void refresh();
    void openIncompatibility();

    MainWindow& m_window;
    Browsing m_browsing;
    QPointer<IncompatibilityWindow> m_incompatibility;
};
