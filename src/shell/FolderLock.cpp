#include "FolderLock.h"

#include "Dialogs.h"
#include "DurableFiles.h"
#include "FailureCause.h"
#include "ProgramState.h"
#include "TemporaryNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <signal.h>
#include <string>

namespace {

const QString lockName = QStringLiteral(".vandrel.lock");

std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The name of the program running as `pid`, as QLockFile writes and checks
// it; empty when the system does not say.
QString programName(qint64 pid)
{
    QString path = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    // A program whose file was replaced by an update while it runs.
    const QString replaced = QStringLiteral(" (deleted)");
    if (path.endsWith(replaced))
        path.chop(replaced.size());
    return QFileInfo(path).fileName();
}

QByteArray lockContents()
{
    const qint64 pid = QCoreApplication::applicationPid();
    return QByteArray::number(pid) + '\n' + programName(pid).toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n' +
           QSysInfo::bootUniqueId() + '\n';
}

enum class Owner
{
    None,  // no lock there
    Alive, // a program that runs, or one on another host, which can't be asked
    Gone,  // its program ended on this host without removing it
};

Owner ownerOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? Owner::Alive : Owner::None;
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    // Half written by an older version, which writes the lock file in place.
    if (!ok || pid <= 0)
        return Owner::Alive;
    const QByteArray host = lines.value(2);
    const QByteArray machine = lines.value(3);
    const QByteArray boot = lines.value(4);
    bool sameHost = host.isEmpty() || host == QSysInfo::machineHostName().toUtf8();
    if (!machine.isEmpty() && !QSysInfo::machineUniqueId().isEmpty())
        sameHost = machine == QSysInfo::machineUniqueId();
    if (!sameHost)
        return Owner::Alive;
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
        return Owner::Gone;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        return Owner::Gone;
    // The number taken by another program since.
    const QString running = programName(pid);
    if (!running.isEmpty() && running != QString::fromUtf8(lines.value(1)))
        return Owner::Gone;
    return Owner::Alive;
}

} // namespace

FolderLock::FolderLock(const QString& folder)
    : m_folder(folder), m_path(QDir(folder).filePath(lockName))
{
}

FolderLock::~FolderLock()
{
    std::string ignored;
    if (m_held)
        durable::remove(native(m_path), ignored);
}

FolderLock::Outcome FolderLock::take()
{
    m_cause.clear();
    // Written whole under a name of its own, then linked into place: no
    // program ever reads a lock half written, and a folder that can't take
    // one is found before a dead program's lock is touched.
    const QString written =
        temporarynames::writeNew(QDir(m_folder), lockName, lockContents(), m_cause);
    if (written.isEmpty())
        return Outcome::CannotWrite;
    const Outcome outcome = placeLock(written);
    std::string ignored;
    durable::remove(native(written), ignored);
    return outcome;
}

FolderLock::Outcome FolderLock::placeLock(const QString& written)
{
    std::string why;
    const auto cannotWrite = [&] {
        m_cause = QString::fromLocal8Bit(why);
        return Outcome::CannotWrite;
    };
    // A dead program's lock moved aside, the link is tried again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Unlike a rename, a link never replaces a lock that is there.
        if (durable::link(native(written), native(m_path), why)) {
            m_held = true;
            return Outcome::Locked;
        }
        if (durable::sameFile(native(written), native(m_path))) {
            // In place, but its folder could not be flushed.
            std::string ignored;
            durable::remove(native(m_path), ignored);
            return cannotWrite();
        }
        const Owner owner = ownerOf(m_path);
        if (owner == Owner::Alive)
            return Outcome::HeldByAnother;
        if (owner == Owner::None && why != std::strerror(EEXIST))
            return cannotWrite();
        if (owner == Owner::Gone && !moveAside(why))
            return cannotWrite();
    }
    // Other programs keep taking the folder and leaving it.
    return Outcome::HeldByAnother;
}

// A dead program's lock is renamed to a name of ours before it is dropped,
// and looked at again there: when another program took the folder over
// between the first look and the rename, it was that one's lock, which goes
// back.
bool FolderLock::moveAside(std::string& why)
{
    const QString aside = temporarynames::pathFor(QDir(m_folder), lockName, QStringLiteral("old"));
    if (!durable::rename(native(m_path), native(aside), false, why))
        return !QFileInfo::exists(m_path); // another program moved it first
    std::string ignored;
    if (ownerOf(aside) == Owner::Alive)
        durable::link(native(aside), native(m_path), ignored);
    return durable::remove(native(aside), why);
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
