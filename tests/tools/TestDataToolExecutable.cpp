/*
 * Each test drives the command-line tool as a child process in its own temporary directory and
 * checks its exit code and output streams. runTool starts the process, waits for it and hands back
 * all three results. Tests that need a database write in.csv and import it first, because export
 * and search then name that database relative to the same working directory.
 */
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Runs the built vandrel-db, so that its main() and the streams it writes to
// are covered too.
class TestDataToolExecutable : public QObject
{
    Q_OBJECT

private slots:
    void importThenExport();
    void search();
    void usageError();

private:
    struct Run
    {
        // Stays -1 when the tool fails to start or crashes, so it matches none of the expected
        // codes 0, 1 and 2.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    Run runTool(const QString& workingDir, const QStringList& args);
};

TestDataToolExecutable::Run TestDataToolExecutable::runTool(const QString& workingDir,
                                                            const QStringList& args)
{
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(VANDREL_DB_PATH, args);
    Run run;
    // -1 turns off the timeout, so a hanging tool blocks here.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void TestDataToolExecutable::importThenExport()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Written the way export writes, so the export must give back these very bytes.
    const QByteArray csv =
        "分类,名称,原料,制作,服法,功效\r\n"
        "汤类,红枣汤,\"红枣,冰糖\",\"小火\r\n煮 \"\"半\"\" 小时\",\" 早晚 \",\r\n"
        "粥类,𠀀粥,,,,\r\n";
    QFile file(dir.filePath("in.csv"));
    // Without QIODevice::Text, "\r\n" reaches the disk unchanged on every platform.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(csv), csv.size());
    // Closing flushes the buffered bytes before the child process reads the file.
    file.close();

    const Run imported = runTool(dir.path(), {"import", "slys", "in.csv"});
    QCOMPARE(imported.exitCode, 0);
    QVERIFY(QFile::exists(dir.filePath("slys.edb")));

    const Run exported = runTool(dir.path(), {"export", "slys"});
    QCOMPARE(exported.exitCode, 0);
    // Covers quoted commas, line breaks and doubled quotes, outer spaces, empty trailing fields
    // and a character outside the BMP.
    QCOMPARE(exported.out, csv);
    QVERIFY(exported.err.isEmpty());
}

void TestDataToolExecutable::search()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath("in.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("分类,名称,原料,制作,服法,功效\r\n"
               "粥类,山药粥,山药30克,,,健脾\r\n"
               "汤类,長壽湯,雞蛋2個,,,\r\n");
    file.close();
    QCOMPARE(runTool(dir.path(), {"import", "data", "in.csv"}).exitCode, 0);

    // Words in UTF-8 as a shell passes them, split into arguments.
    const Run found = runTool(dir.path(), {"search", "data", "sy", "健脾"});
    QCOMPARE(found.exitCode, 0);
    // "sy" gives the pinyin initials of 山药 in the name, while 健脾 stands in the last column of the
    // same record.
    QCOMPARE(found.out, QByteArray("记录号,分类,名称,字段,摘录\r\n1,粥类,山药粥,名称,山药粥\r\n"));
    QVERIFY(found.err.isEmpty());

    const Run none = runTool(dir.path(), {"search", "data", "鸡蛋", "健脾"});
    // 鸡蛋 is the simplified form of 雞蛋 in record 2, but 健脾 is only in record 1; no record has both,
    // leaving just the header.
    QCOMPARE(none.exitCode, 1);
    QCOMPARE(none.out, QByteArray("记录号,分类,名称,字段,摘录\r\n"));
}

void TestDataToolExecutable::usageError()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The CSV argument is left out.
    const Run run = runTool(dir.path(), {"import", "slys"});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    QVERIFY(run.err.contains("usage: vandrel-db"));
}

QTEST_GUILESS_MAIN(TestDataToolExecutable)

#include "TestDataToolExecutable.moc"
