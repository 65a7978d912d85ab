#pragma once

#include "CatalogueRestore.h"

#include <QString>

class QWidget;

// What a killed backup or restore left unfinished, dealt with at start before
// any catalogue is read.
namespace unfinishedwork {

// In the working folder `work`, which this program holds locked: finishes or
// undoes a restore cut short, completes a backup set cut short after its
// files were written, and removes the temporary files either left behind,
// and every catalogue journal that SQLite would not play back.
restoring::Outcome finish(const QString& work);

// Tells the user what became of a restore cut short in `work`; nothing when
// there was none. Until the box is closed, the next start tells it again.
void report(QWidget* parent, const QString& work, const restoring::Outcome& outcome);

} // namespace unfinishedwork
