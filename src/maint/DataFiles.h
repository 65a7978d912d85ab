#pragma once

#include <functional>

class HandleRegistry;
class QWidget;

// The maintenance commands that work on the database files as files.

// What the commands that replace or empty catalogues work on.
struct FileWork
{
    // Every open catalogue: closed while files are replaced, then opened
    // again where each stood, and its owner told.
    HandleRegistry& handles;
    QWidget* window; // owner of the message boxes; closed when the program ends
    // Asked before a restore ends the program: false when the user keeps
    // text typed for an edit, and nothing is restored.
    std::function<bool()> mayEnd;
    // The personal catalogue has been emptied: the main window is to show it.
    std::function<void()> showCleared;
};

// 数据备份: writes a new backup set (BackupSet.h) of every catalogue file
// (*.edb) of the working directory and of the program's own executable into
// the folder 数据库备份. The catalogues stay open: each is copied as one
// consistent snapshot. A failure leaves the earlier set as it was and is
// reported with each file's name and cause; `window` owns the boxes.
void backupData(QWidget* window);

// 数据恢复: checks the whole set in 数据库备份 first and refuses one that is
// damaged, incomplete or mixed; asks; then, with every catalogue closed,
// puts its catalogues back, all or none (CatalogueRestore.h), keeping the
// current files in a safety folder inside 数据库备份, and ends the program.
// After a failure every file is as it was, every catalogue open again where
// it stood, and the program goes on.
void restoreData(const FileWork& files);

// 数据清空: asks first, and a No changes nothing. After a Yes, with every
// catalogue closed, empties the personal catalogue, which the main window
// then shows; when that fails, every catalogue is open again where it stood.
void clearPersonalCatalogue(const FileWork& files);
