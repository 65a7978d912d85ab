#pragma once

#include <QString>
#include <QVector>

class QPrinter;
class QWidget;

namespace ui {

// Every message and input box of the program goes through here, so that tests
// can answer them in advance and read back what the user would have seen.
namespace Dialogs {

// Icon and button codes of a message box.
enum Code
{
    Plain = 0,        // OK, no icon
    Error = 16,       // error icon, OK
    Warning = 48,     // warning icon, OK
    YesNoCancel = 51, // warning icon, Yes, No and Cancel
    YesNo = 52,       // warning icon, Yes and No
    Information = 64, // information icon, OK
};

// Added to YesNo for a box whose Yes destroys data: No is its default button,
// so that Enter, like Esc, answers No.
inline constexpr int DefaultNo = 0x100;

enum Answer
{
    Ok,
    Yes,
    No,
    Cancel
};

struct Shown
{
    QString text;
    QString title; // the title actually shown (the default when none was given)
    int code = 0;         // without DefaultNo
    Answer defaultAnswer = Ok; // what Enter answers
    bool isInput = false; // an input box: text is its prompt
    QString details;      // what the box's details area holds; empty for none
    QString note;         // a second, smaller line under the text; empty for none
};

// The title shown when a box has none of its own.
QString defaultTitle();

// Shows a modal message box. An empty title shows defaultTitle(). `details`,
// when given, goes into the box's details area (which file, what went wrong),
// and `note` into a line under the text, so that the message itself stays as
// it is.
Answer message(QWidget* parent, const QString& text, int code, const QString& title = {},
               const QString& details = {}, const QString& note = {});

// Shows a modal input box with an empty text field; returns true for OK and
// puts the typed text into `text`.
bool input(QWidget* parent, const QString& prompt, const QString& title, QString& text);

// Asks where to save a file; true with the chosen path in `path`.
bool saveFileName(QWidget* parent, const QString& title, const QString& suggested,
                  const QString& filter, QString& path);

// Asks which existing file to open; true with the chosen path in `path`.
bool openFileName(QWidget* parent, const QString& title, const QString& filter, QString& path);

// The platform's print dialog for `printer` (printing to a PDF file is one of
// its choices); true when the user chose to print.
bool choosePrinter(QWidget* parent, QPrinter& printer);

// --- for tests ---
// In test mode no box is shown: each box takes the next scripted answer, or
// OK / Yes / the empty text when none is left. A file or printer choice takes
// the next scripted input: its text is the file to read or write (a PDF for
// a printer). A box with only OK returns Ok whatever answer it took; a Yes/No
// box returns No only for a scripted No (a scripted Cancel counts as No); a
// Yes/No/Cancel box returns the scripted No or Cancel, else Yes.
// Every box, in test mode or not, is recorded in shown().
void setTestMode(bool on);
void setNextAnswer(Answer answer);
void setNextInput(bool ok, const QString& text);
QVector<Shown> shown();
void clearShown();

} // namespace Dialogs
} // namespace ui
