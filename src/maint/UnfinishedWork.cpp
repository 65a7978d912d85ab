/*
 * Settles at start what a killed restore or backup left in the working folder, and afterwards
 * tells the user. finish() lets the restore go first, then clears leftovers and dead journals,
 * then turns to the backup set; the order matters because a record not yet carried out still needs
 * its temporaries. Its Outcome carries the results to report(), which shows a box for each part
 * that isn't None.
 */
#include "UnfinishedWork.h"

#include "BackupSet.h"
#include "Damage.h"
#include "Dialogs.h"
#include "DurableFiles.h"
#include "FailureCause.h"
#include "FileNames.h"
#include "TemporaryNames.h"

#include <QDir>
#include <QFileInfo>

namespace unfinishedwork {

namespace {

// A journal without SQLite's mark in its header (a change cut short before
// its journal was flushed leaves the header zeroed) is never played back,
// and never removed by SQLite either. A program that holds the folder's lock is the
// only one writing there, so no change of another is starting in it.
void removeDeadJournals(const QDir& dir)
{
    for (const QString& name : dir.entryList({QStringLiteral("*.edb-journal")}, QDir::Files)) {
        const QString journal = dir.filePath(name);
        // A name such as x.edb-journal loses its last 8 characters to give x.edb, the catalogue
        // whose journal is asked about. An unreadable journal stays, and so does one that fails to
        // be removed, without a word to the user.
        const QString catalogue = journal.chopped(QStringLiteral("-journal").size());
        std::string ignored;
        if (QFileInfo(journal).isReadable() &&
            store::journalBeside(filenames::native(catalogue)) == store::Journal::None)
            durable::remove(filenames::native(journal), ignored);
    }
}

void showOutcome(QWidget* parent, const restoring::Outcome& outcome)
{
    using Result = restoring::Outcome::Result;
    const QString notice = QStringLiteral("系统提示！");
    // Built for any result, but shown only for Restored, and for Stuck when a safety folder is
    // named.
    const QString kept =
        QStringLiteral("恢复前的数据保存在：") + QDir::toNativeSeparators(outcome.safetyFolder);
    switch (outcome.result) {
    case Result::None:
        return;
    case Result::Restored:
        ui::Dialogs::message(parent, QStringLiteral("上次中断的数据恢复已经完成！"),
                             ui::Dialogs::Information, notice, {}, kept);
        return;
    case Result::Undone:
        ui::Dialogs::message(
            parent, QStringLiteral("上次中断的数据恢复已经撤销，数据未作任何改动！"),
            ui::Dialogs::Information, notice,
            store::tellCauses(outcome.causes.join(QLatin1Char('\n'))).details());
        return;
    case Result::Stuck: {
        QStringList details = outcome.causes;
        if (!outcome.safetyFolder.isEmpty())
            details << kept;
        ui::Dialogs::message(parent, QStringLiteral("上次中断的数据恢复未能完成，也未能撤销！"),
                             ui::Dialogs::Error, QStringLiteral("错误"),
                             store::tellCauses(details.join(QLatin1Char('\n'))).details());
        return;
    }
    }
}

void showBackup(QWidget* parent, const Outcome& outcome)
{
    switch (outcome.backup) {
    case Outcome::Backup::None:
        return;
    case Outcome::Backup::Finished:
        ui::Dialogs::message(parent, QStringLiteral("上次中断的数据备份已经完成！"),
                             ui::Dialogs::Information, QStringLiteral("系统提示！"));
        return;
    case Outcome::Backup::Stuck:
        ui::Dialogs::message(parent, QStringLiteral("上次中断的数据备份未能完成！"),
                             ui::Dialogs::Error, QStringLiteral("错误"),
                             store::tellCauses(outcome.backupCause).details());
        return;
    }
}

} // namespace

Outcome finish(const QString& work)
{
    const QDir dir(work);
    Outcome outcome;
    outcome.restore = restoring::finishInterrupted(work);
    QString ignored;
    // The temporaries a record still names must stay until it is carried out.
    if (outcome.restore.result != restoring::Outcome::Result::Stuck) {
        // A failed removal is passed over here; finish() looks for leftovers again at the next
        // start.
        temporarynames::removeLeftovers(work, ignored);
        removeDeadJournals(dir);
    }
    const QDir backup(dir.filePath(backupset::folderName));
    if (!backup.exists())
        return outcome;
    // Without the pending name, backup stays None and leftovers in the folder are still cleared
    // below. With it, a failure keeps those files for the next try and leaves its cause for
    // showBackup().
    if (backup.exists(backupset::pendingName)) {
        const bool finished = backupset::finishPending(backup.path(), outcome.backupCause);
        outcome.backup = finished ? Outcome::Backup::Finished : Outcome::Backup::Stuck;
    }
    if (outcome.backup != Outcome::Backup::Stuck)
        temporarynames::removeLeftovers(backup.path(), ignored);
    return outcome;
}

void report(QWidget* parent, const QString& work, const Outcome& outcome)
{
    showOutcome(parent, outcome.restore);
    // Comes after the box: dropped sooner, the notice would be lost if the program were killed
    // with the box open.
    restoring::forgetNotice(work);
    showBackup(parent, outcome);
}

} // namespace unfinishedwork
