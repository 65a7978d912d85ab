#include "Dialogs.h"
#include "MainWindowHarness.h"
#include "StoreFixture.h"
#include "ToolRun.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <functional>
#include <sqlite3.h>

using namespace harness;

// Damaged foods catalogues, each met by `vandrel-db check`, `vandrel-db
// export` and the program. None may pass for an empty or shorter catalogue,
// and none may change a file.
namespace {

const QString openFailure =
    QStringLiteral("此数据库打开错误！请重新启动软件!若有什么问题请致信于作者！");
const QString damageMessage = QStringLiteral("此数据库已损坏，已将其关闭！");

constexpr int entries = 600; // six categories, several pages of records
constexpr int pageSize = 16384;
const char* const file = "swsj.edb";

using fixture::runTool;
using fixture::ToolOutcome;

bool overwrite(qint64 offset, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::ReadWrite) && f.seek(offset) && f.write(bytes) == bytes.size();
}

bool cutTo(qint64 size)
{
    QFile f(file);
    return f.resize(size);
}

bool exec(const char* sql)
{
    return fixture::rawExec(file, sql);
}

// A crash's journal of another copy of the catalogue, two commits further
// on, left beside this one: played back, it would put that copy's pages in.
bool leaveStaleJournal()
{
    if (!QFile::copy(file, "other.edb"))
        return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open("other.edb", &db) == SQLITE_OK;
    if (ok)
        fixture::addRecordFunction(db);
    ok = ok && sqlite3_exec(db,
                            "UPDATE records SET f3 = f3 || 'a' WHERE pos = record(1);"
                            "UPDATE records SET f3 = f3 || 'b' WHERE pos = record(2);"
                            "PRAGMA cache_size = 2; BEGIN;"
                            "INSERT INTO records(pos, f1, f2, f3)"
                            " SELECT pos + 10000000, f1, f2, randomblob(4000)"
                            " FROM records;",
                            nullptr, nullptr, nullptr) == SQLITE_OK;
    // The pages spilled into the file mid-transaction: the journal is hot.
    ok = ok && QFile::copy("other.edb-journal", QStringLiteral("%1-journal").arg(file));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok && QFile::remove("other.edb");
}

bool foreignDatabase()
{
    return QFile::remove(file) && exec("CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT);"
                                       "INSERT INTO notes(body) VALUES('hello');");
}

QByteArray randomBytes(QRandomGenerator& random, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

bool randomPages()
{
    // Fixed seed: the same pages, the same bytes, every run.
    QRandomGenerator random(20261213);
    const qint64 pages = QFileInfo(file).size() / pageSize;
    for (int i = 0; i < 3; ++i) {
        const qint64 page = 2 + random.bounded(pages - 1); // past the header page
        if (!overwrite((page - 1) * pageSize, randomBytes(random, pageSize)))
            return false;
    }
    return true;
}

// What the program does when the catalogue is chosen.
enum class Shown
{
    OpenRefused, // the switch's open failure, nothing shown
    Closed,      // damage found while reading: said, closed, tree emptied
    Whole,       // every entry, no message
};

} // namespace

Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(std::function<bool()>)

class TestDamagedCatalogues final : public QObject
{
    Q_OBJECT

private slots:
    void damagedCatalogue_data();
    void damagedCatalogue();
};

void TestDamagedCatalogues::damagedCatalogue_data()
{
    QTest::addColumn<std::function<bool()>>("damage");
    QTest::addColumn<Shown>("shown");
    // What `check` and `export` say, besides the file's name.
    QTest::addColumn<QString>("checkSays");
    QTest::addColumn<QString>("exportSays");

    using Damage = std::function<bool()>;
    QTest::newRow("zero bytes") << Damage([] { return cutTo(0); }) << Shown::OpenRefused
                                << "not an intact catalogue"
                                << "not an intact catalogue";
    QTest::newRow("cut mid-page") << Damage([] { return cutTo(QFileInfo(file).size() / 2 + 100); })
                                  << Shown::OpenRefused << "malformed"
                                  << "not an intact catalogue";
    QTest::newRow("random pages") << Damage(randomPages) << Shown::OpenRefused << "integrity"
                                  << "cannot be read";
    QTest::newRow("records page overwritten")
        << Damage([] { return overwrite(2 * pageSize, QByteArray(pageSize, '\0')); })
        << Shown::OpenRefused << "integrity"
        << "cannot be read";
    QTest::newRow("foreign SQLite")
        << Damage(foreignDatabase) << Shown::OpenRefused << "not a catalogue"
        << "not an intact catalogue";
    QTest::newRow("wrong field table")
        << Damage([] { return exec("UPDATE fields SET kind = 7 WHERE num = 3"); })
        << Shown::OpenRefused << "not a catalogue"
        << "not an intact catalogue";
    QTest::newRow("key out of range") << Damage([] {
        return exec("UPDATE records SET pos = 4611686018427387904 WHERE pos = record(300)");
    }) << Shown::OpenRefused << "the order of the records is damaged"
                                      << "the order of the records is damaged";
    QTest::newRow("index of the shown fields gone")
        << Damage([] { return exec("DROP INDEX records_shown"); }) << Shown::OpenRefused
        << "not a catalogue"
        << "not an intact catalogue";
    // Files of the older format, refused before they would be brought up to date.
    QTest::newRow("older format, gap in the numbers") << Damage([] {
        return fixture::makeOlderFormat(file) && exec("DELETE FROM records WHERE recno = 300");
    }) << Shown::OpenRefused << "record 301: number out of sequence, 300 expected"
                                                      << "not numbered 1 to 599";
    QTest::newRow("older format, record 2^31") << Damage([] {
        return fixture::makeOlderFormat(file) &&
               exec("UPDATE records SET recno = 2147483648 WHERE recno = 600");
    }) << Shown::OpenRefused << "record 2147483648: number out of sequence"
                                               << "not numbered 1 to 600";
    QTest::newRow("older format, record 2^32+1") << Damage([] {
        return fixture::makeOlderFormat(file) &&
               exec("UPDATE records SET recno = 4294967297 WHERE recno = 600");
    }) << Shown::OpenRefused << "record 4294967297: number out of sequence"
                                                 << "not numbered 1 to 600";
    QTest::newRow("NULL value") << Damage([] {
        return exec("UPDATE records SET f2 = NULL WHERE pos = record(300)");
    }) << Shown::Closed << "record 300"
                                << "record 300, field 2 is not text";
    QTest::newRow("integer value")
        << Damage([] { return exec("UPDATE records SET f1 = 5 WHERE pos = record(300)"); })
        << Shown::Closed << "record 300"
        << "record 300, field 1 is not text";
    // Shown as it is stored; only the conversion to UTF-8 refuses it.
    QTest::newRow("invalid GBK") << Damage([] {
        return exec("UPDATE records SET f2 = X'FF41FF' WHERE pos = record(300)");
    }) << Shown::Whole << "record 300"
                                 << "swsj.edb, record 300, field 2";
    QTest::newRow("stale journal beside the file")
        << Damage(leaveStaleJournal) << Shown::OpenRefused << "belongs to another file"
        << "the journal beside it belongs to another file";
}

void TestDamagedCatalogues::damagedCatalogue()
{
    QFETCH(std::function<bool()>, damage);
    QFETCH(Shown, shown);
    QFETCH(QString, checkSays);
    QFETCH(QString, exportSays);

    MainWindowHarness h;
    QVERIFY(h.isValid());
    QVERIFY(h.makeCatalogue("data", {{"A", "x"}}));
    std::vector<fixture::Record> records;
    for (int i = 1; i <= entries; ++i)
        records.push_back(fixture::generatedEntry(i));
    QVERIFY(fixture::makeCatalogue("swsj", records));
    QVERIFY(damage());
    const QByteArray before = fixture::fileBytes(file);
    const QByteArray journalBefore = fixture::fileBytes(QStringLiteral("%1-journal").arg(file));
    const auto unchanged = [&] {
        return fixture::fileBytes(file) == before &&
               fixture::fileBytes(QStringLiteral("%1-journal").arg(file)) == journalBefore;
    };

    const ToolOutcome checked = runTool({"check", "swsj"});
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.out.contains("swsj.edb: ") && checked.out.contains(checkSays.toUtf8()),
             checked.out.constData());
    QVERIFY(unchanged());

    const ToolOutcome exported = runTool({"export", "swsj"});
    QCOMPARE(exported.exitCode, 1);
    QVERIFY(exported.out.isEmpty());
    QVERIFY2(exported.err.startsWith("vandrel-db: ") && exported.err.contains("swsj.edb") &&
                 exported.err.contains(exportSays.toUtf8()),
             exported.err.constData());
    QVERIFY(unchanged());

    QVERIFY(h.start());
    ui::Dialogs::clearShown();
    h.clickNavigation(2);
    switch (shown) {
    case Shown::OpenRefused:
        QCOMPARE(messages(), QStringList{message(0, defaultTitle(), openFailure)});
        break;
    case Shown::Closed:
        // Found while the tree is built, said once the build is over.
        QTRY_COMPARE(messages(), QStringList{message(16, "错误", damageMessage)});
        break;
    case Shown::Whole:
        QCOMPARE(messages(), QStringList());
        break;
    }
    if (shown != Shown::Whole) {
        // A refused open says why on the line under its message; a catalogue
        // closed later, in the details.
        const ui::Dialogs::Shown box = ui::Dialogs::shown().last();
        const QString why = shown == Shown::OpenRefused ? box.note : box.details;
        QVERIFY2(why.startsWith("swsj.edb："), qPrintable(why));
        QVERIFY(h.items().isEmpty());
    } else {
        // Six categories and every entry under them.
        QCOMPARE(h.items().size(), 6 + entries);
    }
    QVERIFY(unchanged());
}

QTEST_MAIN(TestDamagedCatalogues)
#include "TestDamagedCatalogues.moc"
