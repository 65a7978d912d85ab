#include "DataFolder.h"
#include "DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDataFolder final : public QObject
{
    Q_OBJECT

private slots:
    void fillMissing_data();
    void fillMissing();
};

void TestDataFolder::fillMissing_data()
{
    QTest::addColumn<QString>("failing"); // the name whose copy fails; empty: none
    QTest::newRow("copies what is missing") << QString();
    QTest::newRow("a copy that fails") << "slys.edb";
}

void TestDataFolder::fillMissing()
{
    QFETCH(QString, failing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shipped = dir.filePath("shipped");
    const QString folder = dir.filePath("folder");
    QVERIFY(QDir().mkpath(shipped) && QDir().mkpath(folder));
    for (const char* name : {"data.edb", "slys.edb", "wdsj.edb"})
        QVERIFY(writeFile(shipped + "/" + name, QByteArray("shipped ") + name));
    QVERIFY(writeFile(folder + "/wdsj.edb", "mine"));

    QList<std::pair<durable::Step, QString>> steps;
    durable::setStepHook([&](durable::Step step, const std::string& path) {
        steps.append({step, QFile::decodeName(path.c_str())});
        return !failing.isEmpty() && path.ends_with(failing.toStdString()) ? EIO : 0;
    });
    QString error;
    const bool filled = datafolder::fillMissing(shipped, folder, error);
    durable::setStepHook({});

    // The user's own file is never replaced.
    QCOMPARE(readFile(folder + "/wdsj.edb"), QByteArray("mine"));
    QCOMPARE(readFile(folder + "/data.edb"), QByteArray("shipped data.edb"));
    if (!failing.isEmpty()) {
        QVERIFY(!filled);
        QVERIFY2(error.contains("slys.edb") &&
                     error.contains(QString::fromLocal8Bit(std::strerror(EIO))),
                 qPrintable(error));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"data.edb", "wdsj.edb"}));
        return;
    }
    QVERIFY2(filled, qPrintable(error));
    QCOMPARE(readFile(folder + "/slys.edb"), QByteArray("shipped slys.edb"));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"data.edb", "slys.edb", "wdsj.edb"}));
    // Each copy is flushed before it takes its name, and the name is flushed
    // in the folder.
    for (const char* name : {"data.edb", "slys.edb"}) {
        const QString target = folder + "/" + name;
        const QString part = folder + "/." + name + ".part";
        const auto at = [&](durable::Step step, const QString& path) {
            return steps.indexOf(std::pair{step, path});
        };
        QVERIFY(at(durable::Step::Copy, part) >= 0);
        QVERIFY(at(durable::Step::SyncFile, part) > at(durable::Step::Copy, part));
        QVERIFY(at(durable::Step::Rename, target) > at(durable::Step::SyncFile, part));
        QCOMPARE(steps.value(at(durable::Step::Rename, target) + 1),
                 std::pair(durable::Step::SyncFolder, folder));
    }
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "TestDataFolder.moc"
