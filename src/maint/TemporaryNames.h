#pragma once

#include <QString>

class QDir;

// The hidden names backup and restore give files on their way in or out:
// ".NAME.N.part" for a copy not yet in place, ".NAME.N.old" for a file put
// aside. A kill can leave them behind; nothing else uses these names, so the
// next start or backup removes them.
namespace temporarynames {

// ".NAME.N.KIND" in `dir` with the first N for which neither that name nor
// its journal exists. `kind` is "part" or "old".
QString pathFor(const QDir& dir, const QString& name, const QString& kind);

// Whether `fileName` is one of those names, or the journal SQLite left
// beside one.
bool isLeftover(const QString& fileName);

// Removes every leftover of ours in `folder`, and nothing else. False, with
// the first cause, when one can't be removed.
bool removeLeftovers(const QString& folder, QString& error);

} // namespace temporarynames
