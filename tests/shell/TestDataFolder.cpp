#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TestDataFolder final : public QObject
{
    Q_OBJECT

private slots:
    void informationFile_data();
    void informationFile();
};

void TestDataFolder::informationFile_data()
{
    QTest::addColumn<QStringList>("files"); // slxt.ini files, from the top folder
    QTest::addColumn<QString>("found");     // from the top folder; empty for none

    // The program is top/bin/vandrel: a build keeps the file beside it, an
    // installation with the catalogues it ships.
    const QString built = "bin/slxt.ini";
    const QString installed = "share/vandrel/catalogues/slxt.ini";
    QTest::newRow("build folder") << QStringList{built} << built;
    QTest::newRow("installed") << QStringList{installed} << installed;
    QTest::newRow("both: beside the program first") << QStringList{installed, built} << built;
    QTest::newRow("neither") << QStringList{} << QString();
    QTest::newRow("a folder of that name is no file")
        << QStringList{"bin/slxt.ini/", installed} << installed;
}

void TestDataFolder::informationFile()
{
    QFETCH(QStringList, files);
    QFETCH(QString, found);

    QTemporaryDir top;
    QVERIFY(top.isValid());
    const QDir dir(QFileInfo(top.path()).canonicalFilePath());
    QVERIFY(dir.mkpath("bin"));
    for (const QString& file : files) {
        if (file.endsWith('/')) {
            QVERIFY(dir.mkpath(file));
            continue;
        }
        QVERIFY(dir.mkpath(QFileInfo(file).path()));
        QFile ini(dir.filePath(file));
        QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[zxbb]\r\n") > 0);
    }
    QCOMPARE(datafolder::informationFile(dir.filePath("bin")),
             found.isEmpty() ? QString() : dir.filePath(found));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "TestDataFolder.moc"
