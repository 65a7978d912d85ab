#include "ConfinedRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using fixture::Confinement;

// Where the tests of an unwritable folder can't make a mount namespace, they
// must be skipped, not failed: an unshare that fails as it does in a chroot
// stands in for the real one.
class TestConfinement final : public QObject
{
    Q_OBJECT

private slots:
    void unshareFails_data();
    void unshareFails();
};

void TestConfinement::unshareFails_data()
{
    QTest::addColumn<int>("confinement");
    QTest::addColumn<QString>("why"); // empty: available all the same

    const QString chroot = QStringLiteral("cannot change root filesystem propagation");
    QTest::addRow("read-only file system") << int(Confinement::ReadOnlyFileSystem) << chroot;
    QTest::addRow("full file system") << int(Confinement::FullFileSystem) << chroot;
    QTest::addRow("no permission, which mounts nothing")
        << int(Confinement::NoPermission) << QString();
}

void TestConfinement::unshareFails()
{
    QFETCH(int, confinement);
    QFETCH(QString, why);
    if (::geteuid() != 0)
        QSKIP("needs root, as the confined runs do");

    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QFile unshare(bin.filePath(QStringLiteral("unshare")));
    QVERIFY(unshare.open(QIODevice::WriteOnly));
    unshare.write(
        "#!/bin/sh\n"
        "echo 'unshare: cannot change root filesystem propagation: Invalid argument' >&2\n"
        "exit 1\n");
    unshare.close();
    QVERIFY(unshare.setPermissions(unshare.permissions() | QFile::ExeOwner));

    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    const QString found = fixture::confinementUnavailable(Confinement(confinement));
    qputenv("PATH", path);

    if (why.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(why), qPrintable(found));
}

QTEST_GUILESS_MAIN(TestConfinement)

#include "TestConfinement.moc"
