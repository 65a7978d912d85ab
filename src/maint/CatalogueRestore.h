#pragma once

#include "BackupSet.h"

#include <QList>
#include <QString>
#include <QStringList>

// Puts the catalogues of a backup set back into the working folder: all of
// them or none, even across a kill or a power cut.
//
// First a record (`pendingName` in the working folder) says what will be
// replaced and where the safety copy goes. The current catalogues and their
// journals are copied into the safety folder, and each backup file into a
// hidden copy beside the file it replaces, all flushed; then the record says
// "replacing". Each catalogue is then replaced within the working folder:
// its journal is renamed aside, the file gets a hidden second name beside it
// (a link; the journal still belongs to it), and the copy is renamed over the
// catalogue's name, which so never leads nowhere. Removing the record ends
// the restore. A failure before that puts every file back by the same steps
// in reverse. A restore finished or undone at start leaves the record saying
// which until the user has been told.
namespace restoring {

inline constexpr char pendingName[] = ".vandrel-restore-pending";

struct Outcome
{
    enum class Result
    {
        None,     // there was no restore to finish
        Restored, // every catalogue of the set is in place
        Undone,   // every catalogue is as it was before the restore
        Stuck,    // neither could be reached; the record stays for the next start
    };
    Result result = Result::None;
    QString safetyFolder; // where the files as they were are kept
    QStringList causes;   // "NAME：cause" for each failure met
};

// Replaces the catalogues of `work` by the `members` of the backup set in
// `backup` (examined and sound; their SHA-256 are checked again on the
// copies). The files as they were go to a new folder 恢复前的数据-DATE-TIME in
// `backup`. No database of `work` may be open.
Outcome replaceCatalogues(const QString& work, const QString& backup,
                          const QList<backupset::Member>& members);

// Finishes a restore cut short in `work`, or undoes it when it had not yet
// begun to replace files or can't be finished. None when there was none.
// What it did stays recorded, and is answered again by the next call, until
// forgetNotice.
Outcome finishInterrupted(const QString& work);

// The user has been told how a restore cut short ended: its record goes.
void forgetNotice(const QString& work);

// Whether a restore in `work` is neither finished nor undone.
bool isUnfinished(const QString& work);

} // namespace restoring
