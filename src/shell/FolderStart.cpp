/*
 * Takes the folder's lock first; unfinished work is touched only once that has succeeded and left
 * the state writable.
 */
#include "FolderStart.h"

#include "FolderLock.h"
#include "ProgramState.h"
#include "UnfinishedWork.h"

#include <QDir>

bool startInFolder(FolderLock& lock, ProgramState& state, bool* finishedWork)
{
    if (!takeFolderLock(lock, state))
        return false;
    // A read-only start leaves `*finishedWork` as it was, so the caller must set it beforehand.
    if (!state.readOnly) {
        const unfinishedwork::Outcome outcome = unfinishedwork::finish(QDir::currentPath());
        if (finishedWork)
            *finishedWork = outcome.restore.result != restoring::Outcome::Result::None ||
                            outcome.backup != unfinishedwork::Outcome::Backup::None;
        unfinishedwork::report(nullptr, QDir::currentPath(), outcome);
    }
    return true;
}
