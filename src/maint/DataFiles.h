#pragma once

#include "Browsing.h"

// The maintenance commands that work on the database files as files.

// 数据备份: writes a new backup set (BackupSet.h) of every catalogue file
// (*.edb) of the working directory and of the program's own executable into
// the folder 数据库备份. A failure leaves the earlier set as it was and is
// reported with each file's name and cause.
void backupData(Browsing& b);

// 数据恢复: checks the whole set in 数据库备份 first and refuses one that is
// damaged, incomplete or mixed; asks; then puts its catalogues back, all or
// none (CatalogueRestore.h), keeping the current files in a safety folder
// inside 数据库备份, and ends the program. After a failure every file is as it
// was and the program goes on with the catalogue it showed.
void restoreData(Browsing& b);

// 数据清空: asks first, and a No changes nothing. After a Yes, empties the
// personal catalogue, which is then the only open database; when that fails,
// the catalogue shown is open again where it stood.
void clearPersonalCatalogue(Browsing& b);
