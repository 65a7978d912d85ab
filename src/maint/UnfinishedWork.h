#pragma once

#include "CatalogueRestore.h"

#include <QString>

class QWidget;

// What a killed backup or restore left unfinished, dealt with at start before
// any catalogue is read.
namespace unfinishedwork {

struct Outcome
{
    restoring::Outcome restore;
    // A backup set cut short after its files were written. One cut short
    // before leaves the old set whole, and is only cleared away.
    enum class Backup
    {
        None,
        Finished,
        Stuck, // the next backup, restore or start tries again
    };
    Backup backup = Backup::None;
    QString backupCause;
};

// In the working folder `work`, which this program holds locked: finishes or
// undoes a restore cut short, completes a backup set cut short after its
// files were written, and removes the temporary files either left behind,
// and every catalogue journal that SQLite would not play back.
Outcome finish(const QString& work);

// Tells the user what became of a restore or backup cut short in `work`;
// nothing when there was none. Until the box is closed, the next start tells
// of a restore again.
void report(QWidget* parent, const QString& work, const Outcome& outcome);

} // namespace unfinishedwork
