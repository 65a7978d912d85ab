#include "FolderLock.h"

#include "Dialogs.h"
#include "FailureCause.h"
#include "ProgramState.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// QLockFile keeps the system's error to itself: a small file written in the
// folder, and removed again, runs into the same one.
QString writeProblem(const QString& folder)
{
    QByteArray path =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".vandrel-probe-XXXXXX")));
    int error = 0;
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
    } else {
        // About what the lock file holds: a process number, a name and a host.
        const char bytes[128] = {};
        errno = 0;
        if (::write(fd, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes) ||
            ::fsync(fd) != 0)
            error = errno ? errno : ENOSPC; // a short write: no room for the rest
        ::close(fd);
        ::unlink(path.constData());
    }
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("原因不明");
}

} // namespace

FolderLock::FolderLock(const QString& folder)
    : m_folder(folder), m_lock(QDir(folder).filePath(QStringLiteral(".vandrel.lock")))
{
    m_lock.setStaleLockTime(0);
}

FolderLock::Outcome FolderLock::take()
{
    m_cause.clear();
    if (m_lock.tryLock())
        return Outcome::Locked;
    // A lock left by a crash that could not be taken over is no program:
    // the folder refused its removal.
    if (m_lock.error() == QLockFile::LockFailedError && !isStale())
        return Outcome::HeldByAnother;
    m_cause = writeProblem(m_folder);
    return Outcome::CannotWrite;
}

bool FolderLock::isStale() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock.getLockInfo(&pid, &host, &application) || pid <= 0)
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool takeFolderLock(FolderLock& lock, ProgramState& state)
{
    const QString folder = QDir::toNativeSeparators(lock.folder());
    switch (lock.take()) {
    case FolderLock::Outcome::Locked:
        return true;
    case FolderLock::Outcome::HeldByAnother:
        ui::Dialogs::message(nullptr, QStringLiteral("Vandrel已在这个文件夹中运行！"),
                             ui::Dialogs::Information, QStringLiteral("注意！"), folder);
        return false;
    case FolderLock::Outcome::CannotWrite:
        break;
    }
    state.readOnly = true;
    const store::ToldCauses told = store::tellCauses(
        QStringLiteral("文件夹：%1\n原因：%2").arg(folder, lock.cause()));
    ui::Dialogs::message(nullptr, QStringLiteral("数据文件夹无法写入，Vandrel将以只读方式运行。"),
                         ui::Dialogs::Warning, QStringLiteral("注意！"), told.system, told.ours);
    return true;
}
