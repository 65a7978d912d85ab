#pragma once

#include <QString>
#include <QStringList>

// Where the program keeps its catalogues, and what it says on its command line.
namespace datafolder {

// What the command line asks for, read before any window can be made so that
// --help and --version work without a display.
struct CommandLine
{
    enum class Action
    {
        Run,
        Help,
        Version,
        Error
    };
    Action action = Action::Run;
    QString folder; // DIR, when given
    QString error;
};
CommandLine parse(const QStringList& arguments); // without the program's name

QString helpText();
QString versionText();

// The folder to work in: `given` when there is one; else `current` when it
// holds the main catalogue (data.edb), or the record of a restore or backup
// still to be finished there; else `userData`.
QString choose(const QString& given, const QString& current, const QString& userData);

// The folder, made absolute, that choose() gives for `arguments` (without the
// program's name), when it is settled before the toolkit starts and before
// the folder's lock is taken: no argument starts with a dash (the toolkit
// could take it for one of its own options), the folder holds the main
// catalogue, and nothing there waits to be finished or cleared away (a
// restore or backup cut short, a journal). Empty otherwise.
QString settledFolder(const QStringList& arguments, const QString& current,
                      const QString& userData);

// $XDG_DATA_HOME/vandrel, or ~/.local/share/vandrel.
QString userDataFolder();

// The catalogues, information file and guide installed with the program:
// <prefix>/share/vandrel beside <prefix>/bin.
QString shippedFolder(const QString& programFolder);

// The information file (slxt.ini) that came with this program, which an
// upgrade replaces: beside the program in the build folder, else with the
// shipped catalogues. Empty when neither place has one.
QString informationFile(const QString& programFolder);

// Copies every file of `shipped` that `folder` lacks into it. A file that is
// there is never replaced, and a copy is moved into place only when whole.
// False, with the cause, when a copy fails.
bool fillMissing(const QString& shipped, const QString& folder, QString& error);

} // namespace datafolder
