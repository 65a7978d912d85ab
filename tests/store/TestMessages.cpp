/*
 * Checks the two steps that make failure texts fit to show. store::tellCauses goes through a
 * message line by line and puts well-known causes into Chinese words, keeping the system's own
 * wording aside; sqlite::plainText turns what SQLite said into one line of readable UTF-8. Inputs
 * for the first are mostly built from strerror and sqlite3_errstr at run time, so the rows hold
 * whatever language or wording the running system uses.
 */
#include "FailureCause.h"
#include "Sqlite.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sqlite3.h>

namespace {

QString system(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString sqliteSaid(int code)
{
    return QString::fromUtf8(sqlite3_errstr(code));
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private slots:
    void commonCauses_data();
    void commonCauses();
    void sqliteText_data();
    void sqliteText();
};

void TestMessages::commonCauses_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("system"); // empty when nothing was put in our words

    // One line serves as both the input and the expected system text. For EROFS the text before
    // the full-width colon stays and the cause after it changes, giving "data.edb：只读".
    const auto row = [](const char* name, const QString& said, const QString& ours) {
        const QString line = "data.edb：" + said;
        QTest::newRow(name) << line << "data.edb：" + ours << line;
    };
    row("read-only file system", system(EROFS), "只读");
    row("read-only database", sqliteSaid(SQLITE_READONLY), "只读");
    row("no space", system(ENOSPC), "磁盘空间不足");
    row("database full", sqliteSaid(SQLITE_FULL), "磁盘空间不足");
    // SQLite's cause comes with the system's in full-width brackets behind it. The whole of it is
    // replaced by one phrase, with no bracket left over.
    row("database full, with the system's cause",
        sqliteSaid(SQLITE_FULL) + "（" + system(ENOSPC) + "）", "磁盘空间不足");
    row("permission denied", system(EACCES), "没有权限");
    row("operation not permitted", system(EPERM), "没有权限");
    row("device busy", system(EBUSY), "文件被占用");
    row("text file busy", system(ETXTBSY), "文件被占用");
    row("database locked", sqliteSaid(SQLITE_BUSY), "文件被占用");
    row("table locked", sqliteSaid(SQLITE_LOCKED), "文件被占用");
    // Here the text before the bracket names no particular cause, so the bracketed one decides the
    // wording.
    row("opening refused for want of permission",
        "unable to open database file（" + system(EACCES) + "）", "没有权限");

    const QString io = "data.edb：" + system(EIO);
    QTest::newRow("an uncommon cause keeps the system's words") << io << io << QString();
    // Of three lines only the first has a cause with words of its own. The EIO line and the
    // closing sentence pass through unchanged, and the system text holds the first line alone, not
    // the whole message.
    QTest::newRow("lines of their own")
        << "上次未完成的备份：wdsj.edb：" + system(ENOSPC) + "\n" + io + "\n下次启动时完成。"
        << "上次未完成的备份：wdsj.edb：磁盘空间不足\n" + io + "\n下次启动时完成。"
        << "上次未完成的备份：wdsj.edb：" + system(ENOSPC);
    QTest::newRow("a cause without a place") << system(EROFS) << "只读" << system(EROFS);
}

void TestMessages::commonCauses()
{
    QFETCH(QString, lines);
    QFETCH(QString, ours);
    QFETCH(QString, system);
    const store::ToldCauses told = store::tellCauses(lines);
    QCOMPARE(told.ours, ours);
    QCOMPARE(told.system, system);
    // The details are our words, a blank line, then the system's; with no system text there must
    // be no trailing blank line either.
    QCOMPARE(told.details(), system.isEmpty() ? ours : ours + "\n\n" + system);
}

void TestMessages::sqliteText_data()
{
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("plain") << QByteArray("database disk image is malformed")
                           << QByteArray("database disk image is malformed");
    QTest::newRow("a file's bytes read as a name")
        << QByteArray("malformed database schema (\xe6\xa5\xa6\xe6\xb1\xa5\xe7\x8d\xa4)")
        << QByteArray("malformed database schema");
    QTest::newRow("a plain name kept") << QByteArray("malformed database schema (fields)")
                                       << QByteArray("malformed database schema (fields)");
    // The byte 01 is valid UTF-8 but a control character, so it is written as hex like the two
    // invalid bytes before it.
    QTest::newRow("invalid bytes shown as hex")
        << QByteArray("no such table: r\xff\xfe\x01s") << QByteArray("no such table: r\\xff\\xfe\\x01s");
    QTest::newRow("a sequence cut short") << QByteArray("name \xe6\xa5") << QByteArray("name \\xe6\\xa5");
    // The literal is split because a \x escape takes in every hex digit that follows, and "b" is
    // one.
    QTest::newRow("an overlong form") << QByteArray("a\xc0\xaf" "b") << QByteArray("a\\xc0\\xafb");
    QTest::newRow("lines on one line") << QByteArray("*** in database main ***\nPage 4")
                                       << QByteArray("*** in database main *** Page 4");
    QTest::newRow("valid Chinese kept") << QByteArray("表 食物") << QByteArray("表 食物");
}

void TestMessages::sqliteText()
{
    QFETCH(QByteArray, said);
    QFETCH(QByteArray, shown);
    QCOMPARE(QByteArray::fromStdString(sqlite::plainText(said.toStdString())), shown);
}

QTEST_APPLESS_MAIN(TestMessages)
#include "TestMessages.moc"
