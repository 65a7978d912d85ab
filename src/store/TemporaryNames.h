#pragma once

#include <QByteArray>
#include <QString>

class QDir;

// The hidden names files get on their way in or out: ".NAME.N.part" for a
// file not yet in place (a backup's or restore's copy, a catalogue being
// made, the folder lock being written), ".NAME.N.old" for a file put aside.
// None ends in ".edb", so none is ever taken for a catalogue. A kill can
// leave them behind; nothing else uses these names, so the next start or
// backup removes them.
namespace temporarynames {

// ".NAME.N.KIND" in `dir` with the first N for which neither that name nor
// its journal exists. `kind` is "part" or "old".
QString pathFor(const QDir& dir, const QString& name, const QString& kind);

// Writes `bytes` to a new file ".NAME.N.part" in `dir`, flushed (the folder
// is not), and gives its path; when another program takes that name first,
// the next N. Empty, with the system's words in `error`, when it can't be
// written.
QString writeNew(const QDir& dir, const QString& name, const QByteArray& bytes, QString& error);

// Whether `fileName` is one of those names, or the journal SQLite left
// beside one.
bool isLeftover(const QString& fileName);

// Removes every leftover of ours in `folder`, and nothing else. False, with
// the first cause, when one can't be removed.
bool removeLeftovers(const QString& folder, QString& error);

} // namespace temporarynames
