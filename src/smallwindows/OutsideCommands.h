#pragma once

#include <QString>

#include <functional>

class QLabel;
class QUrl;
class QWidget;

// The commands that hand the user over to something outside the program.
// What the desktop can't open is reported in a box over `parent`.

// Opens the user guide (help/index.html in `programDirectory`, or in the
// installed data folder beside it) in the desktop's browser, without waiting.
void runHelp(QWidget* parent, const QString& programDirectory);

// Opens the link a hidden link label of the main window carries: the mail
// address (超级链接框1) or the home page (超级链接框2).
void openLink(QWidget* parent, const QLabel* link);

// Whether `programDirectory` holds the upgrader "Vandrel智能升级", so that
// runUpgrader() will end the program.
bool hasUpgrader(const QString& programDirectory);

// With the upgrader there, starts it without waiting and ends the program at
// once with exit code 0. Without it, says so and returns.
void runUpgrader(QWidget* parent, const QString& programDirectory);

// For tests: what hands a URL to the desktop, true when it was taken; an
// empty function brings QDesktopServices::openUrl back.
void setUrlOpener(std::function<bool(const QUrl&)> opener);
