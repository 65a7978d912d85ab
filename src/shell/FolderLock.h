#pragma once

#include <QString>

#include <string>

struct ProgramState;

// The working folder's lock: one program per folder, as a second one would
// write the same catalogues. The lock file ".vandrel.lock" names its owner as
// QLockFile does (process number, program, host, machine and boot), so that
// the lock of an older version is understood, and one whose program is gone
// from this host is taken over. Held until the object goes.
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
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome take();
    const QString& folder() const { return m_folder; }
    // Why the folder can't be written, in the system's words; empty unless
    // take() answered CannotWrite.
    const QString& cause() const { return m_cause; }

private:
    Outcome placeLock(const QString& written);
    bool moveAside(std::string& why);

    QString m_folder;
    QString m_path;
    bool m_held = false;
    QString m_cause;
};

// Takes the lock as the program starts. True to go on: read-only when the
// folder can't be written, which a box tells the user. False, after a box,
// when another program works in the folder.
bool takeFolderLock(FolderLock& lock, ProgramState& state);
