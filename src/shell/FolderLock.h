#pragma once

#include <QLockFile>
#include <QString>

struct ProgramState;

// The working folder's lock: one program per folder, as a second one would
// write the same catalogues. The lock names its owner's process, so one left
// by a crash is taken over. Held until the object goes.
class FolderLock final
{
public:
    enum class Outcome
    {
        Locked,        // ours
        HeldByAnother, // a live program works in the folder
        CannotWrite,   // the lock file can't be written: a read-only folder, a full disk
    };

    explicit FolderLock(const QString& folder);

    Outcome take();
    const QString& folder() const { return m_folder; }
    // Why the folder can't be written, in the system's words; empty unless
    // take() answered CannotWrite.
    const QString& cause() const { return m_cause; }

private:
    bool isStale() const;

    QString m_folder;
    QLockFile m_lock;
    QString m_cause;
};

// Takes the lock as the program starts. True to go on: read-only when the
// folder can't be written, which a box tells the user. False, after a box,
// when another program works in the folder.
bool takeFolderLock(FolderLock& lock, ProgramState& state);
