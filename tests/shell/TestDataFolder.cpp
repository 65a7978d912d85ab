/*
 * Runs the datafolder functions against folders built from table rows and compares the folder or
 * file they name with the one the row expects. In choose, settledFolder and informationFile a name
 * ending in a slash becomes a folder and any other name a small file. The test of fillMissing
 * makes real copies and hooks the durable steps, both to record their order and to make one fail.
 * Every row builds its own QTemporaryDir, but the step hook and the working directory outlive a
 * row, so both are put back before the results are checked.
 */
#include "DataFolder.h"
#include "DurableFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

namespace {

// A short write counts as a failure, because write() returns the number of bytes taken, or -1. The
// destructor closes the file on return, so its bytes are in place before the code under test looks
// at it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that can't be opened reads as empty. The callers compare with non-empty text, so a
// missing file still fails their check.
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
    void choose_data();
    void choose();
    void settledFolder_data();
    void settledFolder();
    void fillMissing_data();
    void fillMissing();
    void informationFile_data();
    void informationFile();
};

void TestDataFolder::choose_data()
{
    QTest::addColumn<QString>("given");       // the folder on the command line
    QTest::addColumn<QStringList>("current"); // what the current folder holds
    QTest::addColumn<QString>("chosen");      // "given", "current" or "user"

    // The restore record lies directly in the folder, the backup record one level down in a
    // subfolder. The last row puts the backup record's name directly in the folder, where it must
    // not count.
    const QString restore = ".vandrel-restore-pending";
    const QString backup = "数据库备份/.vandrel-backup-pending";
    // The current folder holds data.edb here too, so the row shows that a given folder goes before
    // it.
    QTest::newRow("given") << "given" << QStringList{"data.edb"} << "given";
    QTest::newRow("the main catalogue here") << "" << QStringList{"data.edb"} << "current";
    QTest::newRow("nothing here") << "" << QStringList{"wdsj.edb"} << "user";
    QTest::newRow("a folder named data.edb") << "" << QStringList{"data.edb/"} << "user";
    // A restore or backup cut short is finished only by a start in its folder.
    QTest::newRow("a restore cut short, no data.edb")
        << "" << QStringList{restore, ".data.edb.0.old", ".data.edb.0.part"} << "current";
    QTest::newRow("a backup cut short") << "" << QStringList{backup} << "current";
    QTest::newRow("a backup record elsewhere is none")
        << "" << QStringList{".vandrel-backup-pending"} << "user";
}

void TestDataFolder::choose()
{
    QFETCH(QString, given);
    QFETCH(QStringList, current);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString here = dir.filePath("here");
    QVERIFY(QDir().mkpath(here));
    for (const QString& name : current) {
        const QString path = here + "/" + name;
        if (name.endsWith('/'))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QDir().mkpath(QFileInfo(path).path()) && writeFile(path, "x"));
    }
    // Neither this folder nor a given one is created, so choose() has to name them without their
    // being there. A given name is expected back exactly as it came, relative or not.
    const QString user = dir.filePath("user");
    const QString expected = chosen == "given" ? given : chosen == "current" ? here : user;
    QCOMPARE(datafolder::choose(given, here, user), expected);
}

void TestDataFolder::settledFolder_data()
{
    QTest::addColumn<QStringList>("arguments"); // "HERE" stands for the folder "here"
    QTest::addColumn<QStringList>("here");      // what that folder holds
    QTest::addColumn<QStringList>("user");      // what the user's folder holds
    QTest::addColumn<QString>("settled");       // "here", "user" or "" for none

    // Where both folders hold the main catalogue, an empty result can only come from the arguments
    // or from what else lies in the folder.
    const QStringList main{"data.edb"};
    QTest::newRow("named") << QStringList{"HERE"} << main << main << "here";
    // In lower case the name escapes the replacement of "HERE" and stays relative, so it must be
    // resolved against the working directory, and the answer is still absolute.
    QTest::newRow("named from where it lies") << QStringList{"here"} << main << main << "here";
    QTest::newRow("started inside it") << QStringList{} << main << main << "here";
    QTest::newRow("the user's folder")
        << QStringList{} << QStringList{"wdsj.edb"} << main << "user";
    // Qt takes some arguments for itself; which ones is its business.
    QTest::newRow("an option for Qt")
        << QStringList{"-style", "fusion", "HERE"} << main << main << "";
    QTest::newRow("a lone dash") << QStringList{"-"} << main << main << "";
    QTest::newRow("two folders") << QStringList{"HERE", "HERE"} << main << main << "";
    // The start brings the shipped catalogues in first.
    QTest::newRow("no main catalogue")
        << QStringList{"HERE"} << QStringList{"wdsj.edb"} << main << "";
    QTest::newRow("none in the user's folder either")
        << QStringList{} << QStringList{"wdsj.edb"} << QStringList{} << "";
    QTest::newRow("a folder named data.edb")
        << QStringList{"HERE"} << QStringList{"data.edb/"} << main << "";
    // The start finishes these first, which may replace the main catalogue.
    QTest::newRow("a restore cut short")
        << QStringList{"HERE"} << QStringList{"data.edb", ".vandrel-restore-pending"} << main << "";
    QTest::newRow("a backup cut short")
        << QStringList{} << QStringList{"data.edb", "数据库备份/.vandrel-backup-pending"} << main
        << "";
    QTest::newRow("a journal beside it")
        << QStringList{"HERE"} << QStringList{"data.edb", "data.edb-journal"} << main << "";
    // Only the main catalogue's journal unsettles the folder; one beside wdsj.edb leaves the
    // answer as it was.
    QTest::newRow("a journal beside another")
        << QStringList{"HERE"} << QStringList{"data.edb", "wdsj.edb-journal"} << main << "here";
}

void TestDataFolder::settledFolder()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, here);
    QFETCH(QStringList, user);
    QFETCH(QString, settled);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const auto& [folder, names] :
         {std::pair{QString("here"), here}, {QString("user"), user}}) {
        QVERIFY(QDir().mkpath(dir.filePath(folder)));
        for (const QString& name : names) {
            const QString path = dir.filePath(folder + "/" + name);
            if (name.endsWith('/'))
                QVERIFY(QDir().mkpath(path));
            else
                QVERIFY(QDir().mkpath(QFileInfo(path).path()) && writeFile(path, "x"));
        }
    }
    // A folder that a lone dash would name.
    QVERIFY(QDir().mkpath(dir.filePath("-")) && writeFile(dir.filePath("-/data.edb"), "x"));
    // The table can't know the temporary path, so the mark is replaced here. The match is
    // case-sensitive.
    arguments.replaceInStrings("HERE", dir.filePath("here"));
    const QString before = QDir::currentPath();
    // The working directory is the parent of "here", not the folder passed as the current one. The
    // argument "here" thus resolves to the "here" inside the temporary folder, and "-" would
    // resolve to the folder made above.
    QVERIFY(QDir::setCurrent(dir.path()));
    const QString found =
        datafolder::settledFolder(arguments, dir.filePath("here"), dir.filePath("user"));
    // Comes before the comparison, which returns on failure: otherwise the process would be left
    // in a folder that is deleted with dir.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(found, settled.isEmpty() ? QString() : QDir(dir.filePath(settled)).absolutePath());
}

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
    // The contents include the name, so a copy that landed under the wrong name would show.
    for (const char* name : {"data.edb", "slys.edb", "wdsj.edb"})
        QVERIFY(writeFile(shipped + "/" + name, QByteArray("shipped ") + name));
    QVERIFY(writeFile(folder + "/wdsj.edb", "mine"));

    QList<std::pair<durable::Step, QString>> steps;
    // A non-zero errno from the hook makes the step fail, 0 lets it go on. With "slys.edb"
    // failing, the steps on ".slys.edb.part" pass, since that path ends in ".part"; the rename
    // onto "slys.edb" is the one that gets EIO.
    durable::setStepHook([&](durable::Step step, const std::string& path) {
        steps.append({step, QFile::decodeName(path.c_str())});
        return !failing.isEmpty() && path.ends_with(failing.toStdString()) ? EIO : 0;
    });
    QString error;
    const bool filled = datafolder::fillMissing(shipped, folder, error);
    // The hook refers to locals of this function, so it is removed before any check can return.
    durable::setStepHook({});

    // The user's own file is never replaced.
    QCOMPARE(readFile(folder + "/wdsj.edb"), QByteArray("mine"));
    // Checked in both rows: the failure of slys.edb neither prevents nor undoes this copy.
    QCOMPARE(readFile(folder + "/data.edb"), QByteArray("shipped data.edb"));
    if (!failing.isEmpty()) {
        QVERIFY(!filled);
        QVERIFY2(error.contains("slys.edb") &&
                     error.contains(QString::fromLocal8Bit(std::strerror(EIO))),
                 qPrintable(error));
        // Hidden files are listed because the partial copy starts with a dot; a ".slys.edb.part"
        // left behind would otherwise go unnoticed.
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
        // indexOf gives -1 for a step that was never recorded. As Copy must be at 0 or later and
        // each following step after the one before, a missing step fails the chain as well as a
        // misplaced one.
        QVERIFY(at(durable::Step::Copy, part) >= 0);
        QVERIFY(at(durable::Step::SyncFile, part) > at(durable::Step::Copy, part));
        QVERIFY(at(durable::Step::Rename, target) > at(durable::Step::SyncFile, part));
        // The folder must be flushed in the very next step, not just at some later time. If the
        // rename came last, value() gives a default pair with an empty path, which can't equal the
        // folder.
        QCOMPARE(steps.value(at(durable::Step::Rename, target) + 1),
                 std::pair(durable::Step::SyncFolder, folder));
    }
}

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
    // The installed file is created first, yet the built one is expected, so the order of creation
    // plays no part.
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
    // Symbolic links in the temporary path are resolved first, since the result is compared as
    // text and a resolved path would differ from an unresolved one.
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
    // Only the program's folder is passed, so the installed file has to be found from top/bin by
    // way of its parent. The expected path has no ".." in it.
    QCOMPARE(datafolder::informationFile(dir.filePath("bin")),
             found.isEmpty() ? QString() : dir.filePath(found));
}

QTEST_GUILESS_MAIN(TestDataFolder)
#include "TestDataFolder.moc"
