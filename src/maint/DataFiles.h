#pragma once

#include "Browsing.h"

// The maintenance commands that work on the database files as files.

// 数据备份: a consistent copy of every catalogue file (*.edb) of the working
// directory, and of the program's own executable, in the folder 数据库备份.
// Each copy is written under a temporary name and renamed into place, so a
// failure never spoils the copy before it; a failure is reported with the
// file's name.
void backupData(Browsing& b);

// 数据恢复: puts the catalogue files of 数据库备份 back into the working
// directory and ends the program. Nothing is done without the folder. Every
// backup file must open as a catalogue first; the current files are kept in a
// safety folder inside 数据库备份, and each file is replaced by a rename.
void restoreData(Browsing& b);

// 数据清空: after a Yes, empties the personal catalogue, which is then the only
// open database; after a No the catalogue shown is opened again.
void clearPersonalCatalogue(Browsing& b);

// The folder of backups, inside the working directory.
inline constexpr char backupFolder[] = "数据库备份";
