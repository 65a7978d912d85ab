#pragma once

#include <QString>

// The common causes of a failed file step, in the program's words: the
// system's own texts ("No space left on device", "database or disk is full")
// mean nothing to most users of a Chinese program. Any other cause keeps the
// system's text.
namespace store {

// Causes as a box tells them. The file layers pass a cause on as the
// system's text (strerror, std::error_code, QFile, sqlite3_errmsg), so a
// common one is recognised by the texts the system gives its codes.
struct ToldCauses
{
    QString ours;   // the lines, each common cause in our words
    QString system; // the lines that were put in our words, as the system said them
    // `ours`, then `system` under it: all of it for a box's details area.
    QString details() const;
};

// `lines` holds one cause a line, as "WHERE：what the system said". A line
// with a common cause keeps what stands before its last "：" ahead of the
// system's text, and says the cause in our words after it.
ToldCauses tellCauses(const QString& lines);

} // namespace store
