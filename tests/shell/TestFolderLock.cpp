/*
 * Checks what taking a folder's lock yields: the outcome, its cause, and whether the folder's
 * files changed. The program also serves as its own child, with main() sending two options to
 * functions that work on the current directory. One child takes the lock and is killed, which
 * leaves a stale lock file; the other takes it inside a confinement and prints key=value lines,
 * which the test reads back. Rows in an ordinary folder need no confinement and take the lock in
 * the test's own process.
 */
#include "ChildProcess.h"
#include "ConfinedRun.h"
#include "FolderLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

using fixture::Confinement;

namespace {

// How a row's folder is kept from being written.
constexpr int ordinaryFolder = -1;

// Rows name an errno rather than its words, which depend on the system and locale. 0 gives an
// empty string, the cause expected when the lock is taken or held by another.
QString causeOf(int error)
{
    return error ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

// The child: takes the lock of its working directory and prints what came of
// it, its cause, and whether the folder's files stayed as they were.
int takeLockAndReport()
{
    // The first snapshot is taken before the lock exists and the second while it is still held, so
    // a lock that was taken shows up as a change.
    const QString folder = QDir::currentPath();
    const auto before = fixture::folderContents(folder);
    FolderLock lock(folder);
    const int outcome = static_cast<int>(lock.take());
    const bool unchanged = fixture::folderContents(folder) == before;
    std::printf("outcome=%d\ncause=%s\nunchanged=%d\n", outcome,
                lock.cause().toLocal8Bit().constData(), unchanged ? 1 : 0);
    // Every outcome exits with 0; the parent learns the outcome from the text and takes another
    // exit code as a broken run.
    return 0;
}

// The child that dies holding the lock of its working directory.
int holdLock()
{
    FolderLock lock(QDir::currentPath());
    if (lock.take() != FolderLock::Outcome::Locked)
        return 1;
    // Announced only once the lock is held, so whoever waits for it can count on the lock file
    // being there. The loop then never ends: the process has to be killed, which skips the
    // destructor that would remove the file.
    fixture::announceReady();
    for (;;)
        QThread::sleep(1);
}

// Finds the value after "key=", so "unchanged" gives "1" from "unchanged=1". A missing key gives a
// sentence instead of an empty string, which could pass for an empty cause.
QString line(const QByteArray& output, const char* key)
{
    const QByteArray prefix = QByteArray(key) + '=';
    for (const QByteArray& each : output.split('\n')) {
        if (each.startsWith(prefix))
            return QString::fromLocal8Bit(each.mid(prefix.size()));
    }
    return QStringLiteral("(no %1 in the child's output)").arg(QLatin1String(key));
}

} // namespace

class TestFolderLock final : public QObject
{
    Q_OBJECT

private slots:
    void take_data();
    void take();
    void releasedWithTheObject();
    void understoodByQLockFile();
};

void TestFolderLock::take_data()
{
    QTest::addColumn<int>("place");      // a Confinement, or ordinaryFolder
    QTest::addColumn<bool>("staleLock"); // left by a program that was killed
    QTest::addColumn<bool>("heldByAnother");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("error");      // whose words the cause is; 0 for none
    QTest::addColumn<bool>("unchanged"); // the folder's files as they were

    const int ordinary = ordinaryFolder;
    const int noPermission = int(Confinement::NoPermission);
    const int readOnly = int(Confinement::ReadOnlyFileSystem);
    const int full = int(Confinement::FullFileSystem);
    const int locked = int(FolderLock::Outcome::Locked);
    const int held = int(FolderLock::Outcome::HeldByAnother);
    const int cannotWrite = int(FolderLock::Outcome::CannotWrite);
    // A lock that is taken changes the folder by its own file, hence false for unchanged.
    QTest::newRow("free folder") << ordinary << false << false << locked << 0 << false;
    // The other lock's file is already there when the first snapshot is made, so being refused
    // must leave everything as it was.
    QTest::newRow("a live program's lock") << ordinary << false << true << held << 0 << true;
    QTest::newRow("a killed program's lock, taken over")
        << ordinary << true << false << locked << 0 << false;
    QTest::newRow("no permission")
        << noPermission << false << false << cannotWrite << EACCES << true;
    QTest::newRow("no permission, a killed program's lock")
        << noPermission << true << false << cannotWrite << EACCES << true;
    QTest::newRow("read-only file system")
        << readOnly << false << false << cannotWrite << EROFS << true;
    QTest::newRow("read-only file system, a killed program's lock")
        << readOnly << true << false << cannotWrite << EROFS << true;
    QTest::newRow("full file system") << full << false << false << cannotWrite << ENOSPC << true;
    // Taking a dead program's lock over needs a lock of its own, which finds
    // no room either: the dead one stays.
    QTest::newRow("full file system, a killed program's lock")
        << full << true << false << cannotWrite << ENOSPC << true;
}

void TestFolderLock::take()
{
    QFETCH(int, place);
    QFETCH(bool, staleLock);
    QFETCH(bool, heldByAnother);
    QFETCH(int, outcome);
    QFETCH(int, error);
    QFETCH(bool, unchanged);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QDir::currentPath();
    // The child that holds the lock takes it in its working directory, which it inherits from
    // here.
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile catalogue(dir.filePath("data.edb"));
    QVERIFY(catalogue.open(QIODevice::WriteOnly) && catalogue.write("records") == 7);
    catalogue.close();
    if (staleLock) {
        const fixture::ChildRun killed = fixture::runChild({"--hold-lock"}, 0);
        QVERIFY(killed.killed);
        // Without a file left behind, the row would silently test a free folder.
        QVERIFY(QFile::exists(dir.filePath(".vandrel.lock")));
    }
    QDir::setCurrent(old);

    if (place == ordinaryFolder) {
        // Declared outside the condition so that its lock lasts until the comparisons are done. It
        // belongs to the same process as the lock under test, which must be refused all the same.
        FolderLock other(dir.path());
        if (heldByAnother)
            QCOMPARE(other.take(), FolderLock::Outcome::Locked);
        const auto before = fixture::folderContents(dir.path());
        FolderLock lock(dir.path());
        QCOMPARE(int(lock.take()), outcome);
        QCOMPARE(lock.cause(), causeOf(error));
        QCOMPARE(fixture::folderContents(dir.path()) == before, unchanged);
        return;
    }
    // Skips only the current row, so the rows for other places still run.
    if (const QString why = fixture::confinementUnavailable(Confinement(place)); !why.isEmpty())
        QSKIP(qPrintable(why));
    const fixture::ConfinedRun run =
        fixture::runConfined(Confinement(place), dir.path(), {"--take-lock"});
    // Checked before the lines are read, with the child's output as the message, so a child that
    // never ran isn't mistaken for a wrong outcome.
    QVERIFY2(run.started && run.exitCode == 0, run.output.constData());
    QCOMPARE(line(run.output, "outcome"), QString::number(outcome));
    QCOMPARE(line(run.output, "cause"), causeOf(error));
    // Nothing written, not even a lock file left half made.
    QCOMPARE(line(run.output, "unchanged"), QString::number(unchanged ? 1 : 0));
}

void TestFolderLock::releasedWithTheObject()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        // The inner scope destroys the lock before the checks below; with it still alive, the
        // second take() would be refused.
        FolderLock lock(dir.path());
        QCOMPARE(lock.take(), FolderLock::Outcome::Locked);
        QVERIFY(QFile::exists(dir.filePath(".vandrel.lock")));
    }
    QVERIFY(!QFile::exists(dir.filePath(".vandrel.lock")));
    FolderLock next(dir.path());
    QCOMPARE(next.take(), FolderLock::Outcome::Locked);
}

// The lock of an older version, written by QLockFile, holds the folder; and
// that version, finding ours, takes it for a live program's.
void TestFolderLock::understoodByQLockFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(".vandrel.lock");
    {
        QLockFile older(path);
        QVERIFY(older.tryLock());
        FolderLock lock(dir.path());
        QCOMPARE(lock.take(), FolderLock::Outcome::HeldByAnother);
    }
    FolderLock lock(dir.path());
    QCOMPARE(lock.take(), FolderLock::Outcome::Locked);
    QLockFile older(path);
    // With 0 a lock never goes stale by age, so the refusal below rests on the process named in
    // the file being alive.
    older.setStaleLockTime(0);
    QVERIFY(!older.tryLock());
    // This error means that somebody holds the lock, as opposed to a file that couldn't be created
    // or read.
    QCOMPARE(older.error(), QLockFile::LockFailedError);
    qint64 pid = 0;
    QString host;
    QString program;
    // QLockFile parses the file itself here, so the lock file must keep its format: process id,
    // program name and host name where it looks for them.
    QVERIFY(older.getLockInfo(&pid, &host, &program));
    QCOMPARE(pid, QCoreApplication::applicationPid());
    QCOMPARE(host, QSysInfo::machineHostName());
    QCOMPARE(program, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The child options are handled before QTest sees the command line, as it would reject them as
    // unknown. Any other arguments, such as the name of a test, go on to qExec.
    if (argc == 2 && std::strcmp(argv[1], "--take-lock") == 0)
        return takeLockAndReport();
    if (argc == 2 && std::strcmp(argv[1], "--hold-lock") == 0)
        return holdLock();
    TestFolderLock test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestFolderLock.moc"
