#include "FolderStart.h"

#include "FolderLock.h"
#include "ProgramState.h"
#include "UnfinishedWork.h"

#include <QDir>

bool startInFolder(FolderLock& lock, ProgramState& state)
{
    if (!takeFolderLock(lock, state))
        return false;
    if (!state.readOnly)
        unfinishedwork::report(nullptr, QDir::currentPath(),
                               unfinishedwork::finish(QDir::currentPath()));
    return true;
}
