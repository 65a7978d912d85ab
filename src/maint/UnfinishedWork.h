#pragma once

#include "CatalogueRestore.h"

#include <QString>

class QWidget;

// What a killed backup or restore left unfinished, dealt with at start before
// any catalogue is read.
namespace unfinishedwork {

// In the working folder `work`: finishes or undoes a restore cut short,
// completes a backup set cut short after its files were written, and removes
// the temporary files either left behind.
restoring::Outcome finish(const QString& work);

// Tells the user what became of a restore cut short; nothing when there was none.
void report(QWidget* parent, const restoring::Outcome& outcome);

} // namespace unfinishedwork
