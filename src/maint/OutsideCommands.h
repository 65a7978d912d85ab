#pragma once

#include <QString>

class QLabel;

// The commands that hand the user over to something outside the program.

// Opens the user guide (help/index.html beside the program, or in the
// installed data folder) in the desktop's browser, without waiting. A missing
// guide shows nothing.
void runHelp();

// Opens the link a hidden link label of the main window carries: the mail
// address (超级链接框1) or the home page (超级链接框2).
void openLink(const QLabel* link);

// Starts the upgrader "Vandrel智能升级" in `programDirectory` when it is there,
// without waiting, and ends the program at once with exit code 0.
[[noreturn]] void runUpgrader(const QString& programDirectory);
