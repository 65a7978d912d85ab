/*
 * Runs the data tool's commands import, export, check, schema and search, and compares exit code,
 * both output streams and the files left behind. Every test row gets a temporary current folder of
 * its own, because the tool finds ALIAS.edb and CSV files relative to it. Catalogues are mostly
 * built and read back through CatalogueHandle, and damaged through plain SQLite, so the tool is
 * not judged by its own output. Exit code 1 means a failure and 2 wrong usage, except for search,
 * where 1 means no hit and 2 any failure.
 */
#include "Catalogues.h"
#include "CsvReader.h"
#include "DataTool.h"
#include "DurableFiles.h"
#include "CatalogueHandle.h"
#include "StoreFixture.h"
#include "Text.h"
#include "ToolRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

// Field names first, then the records; all GBK bytes.
using Records = QList<QByteArrayList>;

namespace {

QByteArray gbk(const char* utf8)
{
    return QByteArray::fromStdString(text::utf8ToGbk(utf8));
}

using Outcome = fixture::ToolOutcome;

Outcome runTool(const QStringList& args)
{
    std::vector<std::string> arguments;
    for (const QString& arg : args)
        arguments.push_back(arg.toStdString());
    return fixture::runTool(arguments);
}

// A failed check here marks the test as failed but returns only from this helper, so the calling
// test runs on. The same holds for the other void helpers.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array for a file that cannot be opened, so callers that depend on the content
// check its size or emptiness themselves.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hidden files are listed too, so that a leftover working file with a leading dot would show. The
// order is by name, and expected lists must follow it.
QStringList filesHere()
{
    return QDir::current().entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Builds a catalogue through the store, as the program would, not through the tool.
void makeCatalogue(const std::string& alias, const Records& records)
{
    CatalogueHandle store;
    QVERIFY(store.create(alias, catalogues::schemaFor(alias)));
    QVERIFY(store.open(alias));
    for (const QByteArrayList& record : records) {
        std::vector<std::string> values;
        for (const QByteArray& value : record)
            values.push_back(value.toStdString());
        // Records are appended in the given order, so the first one is record 1 in the messages
        // the tests look for.
        QVERIFY(store.append(values));
    }
}

// Row 0 holds the field names, which puts record n at index n and makes an empty catalogue a list
// of one row. An empty list means that the catalogue could not be opened.
Records readCatalogue(const std::string& alias)
{
    CatalogueHandle store;
    if (!store.open(alias))
        return {};
    Records result;
    QByteArrayList names;
    for (const FieldDef& field : store.fields())
        names.append(QByteArray::fromStdString(field.name));
    result.append(names);
    for (store.first(); !store.isAfterLast(); store.skip()) {
        QByteArrayList values;
        // Fields are numbered from 1 in the store, not from 0.
        for (int n = 1; n <= names.size(); ++n)
            values.append(QByteArray::fromStdString(std::string(store.readField(n))));
        result.append(values);
    }
    return result;
}

QByteArrayList names(const std::string& alias)
{
    QByteArrayList result;
    for (const FieldDef& field : catalogues::schemaFor(alias))
        result.append(QByteArray::fromStdString(field.name));
    return result;
}

// Changes a catalogue file behind the store's back, for damage that the store itself would not
// write.
void execSql(const QString& file, const QString& sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // The statements use record(n) to find the key of record n. SQL functions belong to one
    // connection, so it has to be added to this one before they run.
    fixture::addRecordFunction(db);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    // The message is copied and everything released before the check, since QVERIFY2 returns at
    // once on failure and would leave the connection open.
    const QByteArray error = message ? QByteArray(message) : QByteArray();
    sqlite3_free(message);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, error.constData());
}

QList<QStringList> readCsv(const QByteArray& bytes)
{
    QList<QStringList> rows;
    const std::string csv = bytes.toStdString();
    CsvReader reader(csv);
    std::vector<std::string> fields;
    while (reader.next(fields)) {
        QStringList row;
        for (const std::string& field : fields)
            row.append(QString::fromStdString(field));
        rows.append(row);
    }
    // A fault in the CSV becomes one more row, so the comparison in the caller fails and prints
    // the reason.
    if (!reader.error().empty())
        rows.append({"CSV error", QString::fromStdString(reader.error())});
    return rows;
}

// The line an error message names, -1 when it names none.
int namedLine(const QByteArray& message)
{
    const auto match = QRegularExpression("\\bline (\\d+):").match(QString::fromUtf8(message));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

const QByteArray recipeHeader = "分类,名称,原料,制作,服法,功效\r\n";

} // namespace

// Qt calls init and cleanup around each row of each test, so no row sees the files of another. The
// two members carry the temporary folder and the folder to return to from one to the other.
class TestDataTool : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void roundTrip_data();
    void roundTrip();
    void exportFormat();
    void exportSkipsDeletedRecords();
    void exportRefusesBytesThatAreNotGbk();
    void exportRefusesADamagedCatalogue();
    void importEncodings_data();
    void importEncodings();
    void badInput_data();
    void badInput();
    void replace_data();
    void replace();
    void replaceDropsStaleJournal();
    void check_data();
    void check();
    void checkUnreadableFile_data();
    void checkUnreadableFile();
    void schema_data();
    void schema();
    void missingCatalogue_data();
    void missingCatalogue();
    void usage_data();
    void usage();
    void search_data();
    void search();
    void searchAll_data();
    void searchAll();
    void aliasesNamed_data();
    void aliasesNamed();

private:
    QTemporaryDir* m_dir = nullptr;
    QString m_previousDir;
};

void TestDataTool::init()
{
    m_previousDir = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestDataTool::cleanup()
{
    // The process leaves the temporary folder before deleting it, as some systems refuse to remove
    // a current folder, and later rows need a valid one to start from.
    QDir::setCurrent(m_previousDir);
    delete m_dir;
    m_dir = nullptr;
}

void TestDataTool::roundTrip_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<Records>("records");

    // These fill their fields to the last byte: 25 characters of 2 bytes make the 50 allowed for a
    // category, and 5 characters of 4 bytes the 20 allowed for a name. The check below keeps an
    // edit from shifting them off the limit.
    const QByteArray category50 = gbk("一二三四五六七八九十一二三四五六七八九十一二三四五");
    const QByteArray name20 = gbk("𠀀𠀀𠀀𠀀𠀀");
    // U+FEFF in GB18030: at the start of a text it must not be taken for a byte order mark.
    const QByteArray zeroWidthNoBreakSpace = "\x84\x31\x95\x33";
    QVERIFY(category50.size() == 50 && name20.size() == 20);
    QTest::newRow("recipes") << "data"
                             << Records{{category50, gbk("红枣汤"), gbk("红枣 10 枚,冰糖"),
                                         gbk("“煮”\r\n小火 \"半\" 小时\n"), " lead", "trail "},
                                        {gbk("粥类"), name20, gbk("𠀀 与 𡃁"), "", "\r\n",
                                         zeroWidthNoBreakSpace + ","},
                                        {"", "", "", "", "", ""},
                                        {gbk("汤类"), gbk("十个字的名称正好二十"),
                                         zeroWidthNoBreakSpace + "a", "b", "\"", "\t"}};
    QTest::newRow("incompatibility table")
        << "xksj"
        << Records{{gbk("猪肉"), gbk("菱角"), gbk("同食会引起“腹痛”")},
                   {gbk("𠀀𠀀𠀀𠀀𠀀"), gbk("十个字的名称正好二十"), gbk("第一行\r\n第二行")}};
}

void TestDataTool::roundTrip()
{
    QFETCH(QString, alias);
    QFETCH(Records, records);

    makeCatalogue(alias.toStdString(), records);
    const Records before = readCatalogue(alias.toStdString());
    // One more than the records put in, for the row of field names. Without this check a catalogue
    // that was not built would compare equal to itself later on.
    QCOMPARE(before.size(), records.size() + 1);

    const Outcome exported = runTool({"export", alias});
    QCOMPARE(exported.exitCode, 0);
    // The store holds GBK, but the export is UTF-8 without a byte order mark.
    QVERIFY(text::isValidUtf8(exported.out.toStdString()));
    QVERIFY(!exported.out.startsWith("\xEF\xBB\xBF"));
    writeFile("exported.csv", exported.out);

    const Outcome imported = runTool({"import", alias, "exported.csv", "--replace"});
    QCOMPARE(imported.exitCode, 0);
    QCOMPARE(readCatalogue(alias.toStdString()), before);
    // A second export must match the first byte for byte, which also covers quoting and line ends
    // that reading back would even out.
    QCOMPARE(runTool({"export", alias}).out, exported.out);
}

void TestDataTool::exportFormat()
{
    makeCatalogue("xksj", {{gbk("猪肉"), gbk("菱角"), gbk("同食 会\"腹痛\"")},
                           {gbk(" 虾"), gbk("维生素C"), gbk("a,b\nc")},
                           {gbk("𠀀"), "", ""}});

    const Outcome exported = runTool({"export", "xksj"});
    QCOMPARE(exported.exitCode, 0);
    // Values are quoted for a quote, a comma, a line break or a leading space. The line feed
    // inside the second record stays as it is, though the records themselves end with CRLF.
    QCOMPARE(exported.out, QByteArray("食物,相克食物,相关内容\r\n"
                                      "猪肉,菱角,\"同食 会\"\"腹痛\"\"\"\r\n"
                                      "\" 虾\",维生素C,\"a,b\nc\"\r\n"
                                      "𠀀,,\r\n"));
    QVERIFY(exported.err.isEmpty());
}

void TestDataTool::exportSkipsDeletedRecords()
{
    makeCatalogue("xksj", {{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}});
    {
        CatalogueHandle store;
        QVERIFY(store.open("xksj"));
        // The handle is closed at the end of this block, so the tool opens a file that nobody else
        // holds.
        store.goTo(2);
        QVERIFY(store.remove());
    }
    const Outcome exported = runTool({"export", "xksj"});
    QCOMPARE(exported.exitCode, 0);
    QCOMPARE(exported.out, QByteArray("食物,相克食物,相关内容\r\na,1,\r\nc,3,\r\n"));
}

void TestDataTool::exportRefusesBytesThatAreNotGbk()
{
    makeCatalogue("xksj", {{"a", "1", ""}, {"b", "\xFF\xFF", ""}});

    const Outcome exported = runTool({"export", "xksj"});
    QCOMPARE(exported.exitCode, 1);
    // Record 1 is sound, yet nothing of it may appear: output starts only once the whole catalogue
    // has proved fit to export, so a redirected file cannot hold half a list.
    QVERIFY(exported.out.isEmpty());
    QVERIFY2(exported.err.contains("record 2, field 2"), exported.err.constData());
}

void TestDataTool::exportRefusesADamagedCatalogue()
{
    // A value that is not text, found while exporting: no CSV, a non-zero exit.
    makeCatalogue("xksj", {{"a", "1", ""}, {"b", "2", ""}});
    // The update goes around the store, which writes text, and leaves an integer in field 2 of
    // record 2.
    QVERIFY(fixture::rawExec("xksj.edb", "UPDATE records SET f2 = 5 WHERE pos = record(2)"));
    const Outcome exported = runTool({"export", "xksj"});
    QCOMPARE(exported.exitCode, 1);
    QVERIFY(exported.out.isEmpty());
    QVERIFY2(exported.err.contains("xksj.edb is damaged"), exported.err.constData());
}

void TestDataTool::importEncodings_data()
{
    QTest::addColumn<QByteArray>("csv");

    // The second food has 10 characters, which are 30 bytes in UTF-8 but 20 in GBK, so it fits
    // only if lengths are measured after conversion. The two records also end in different line
    // breaks.
    const QByteArray utf8 = "食物,相克食物,相关内容\r\n"
                            "猪肉,十个字的名称正好二十,\"“同食”\r\n腹痛\"\r\n"
                            "𠀀𠀀𠀀𠀀𠀀, 虾 ,\n";
    QTest::newRow("UTF-8") << utf8;
    QTest::newRow("UTF-8 with byte order mark") << "\xEF\xBB\xBF" + utf8;
    QTest::newRow("GBK with four-byte characters")
        << QByteArray::fromStdString(text::utf8ToGbk(utf8.toStdString()));
}

void TestDataTool::importEncodings()
{
    QFETCH(QByteArray, csv);

    writeFile("in.csv", csv);
    const Outcome imported = runTool({"import", "xksj", "in.csv"});
    QCOMPARE(imported.exitCode, 0);
    // The header is not counted as a record.
    QVERIFY(imported.out.contains("2 records"));
    QCOMPARE(readCatalogue("xksj"),
             (Records{names("xksj"),
                      {gbk("猪肉"), gbk("十个字的名称正好二十"), gbk("“同食”\r\n腹痛")},
                      {gbk("𠀀𠀀𠀀𠀀𠀀"), gbk(" 虾 "), ""}}));
    // Besides the input there is just the finished catalogue, with no journal or working file.
    QCOMPARE(filesHere(), (QStringList{"in.csv", "xksj.edb"}));
}

void TestDataTool::badInput_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    const QByteArray good = "汤类,红枣汤,a,b,c,d\r\n";
    const QByteArray multiLine = "汤类,红枣汤,\"第一行\r\n第二行\n第三行\",b,c,d\r\n";

    // Even a file without a single line is given a line number, 1, so the message has the same
    // form as the others.
    QTest::newRow("empty file") << "data" << QByteArray() << 1 << "no header";
    QTest::newRow("header too short")
        << "data" << QByteArray("分类,名称,原料\r\n") << 1 << "header has 3 fields";
    QTest::newRow("header too long for the incompatibility table")
        << "xksj" << QByteArray("a,b,c,d\r\n") << 1 << "header has 4 fields";
    QTest::newRow("record too short after a multi-line record")
        << "data" << recipeHeader + multiLine + "汤类,红枣汤,a\r\n"
        << 5 << "has 3 fields";
    QTest::newRow("record too long") << "data" << recipeHeader + good + good + "a,b,c,d,e,f,g\r\n"
                                     << 4 << "has 7 fields";
    QTest::newRow("unterminated quote")
        << "data" << recipeHeader + good + good + "a,b,\"c,d,e,f\r\n" + good << 4 << "unterminated";
    QTest::newRow("stray quote") << "data" << recipeHeader + multiLine + "a,b\"c,d,e,f,g,h\r\n"
                                 << 5 << "quote";
    QTest::newRow("bytes neither UTF-8 nor GBK")
        << "data" << recipeHeader + good + "a,b,c\xFF,d,e,f\r\n"
        << 3 << "neither UTF-8 nor GBK";
    // Ten characters of 2 bytes and one letter make 21, one more than a name may have. In UTF-8
    // the same name has 31 bytes, so the number also shows which encoding was measured.
    QTest::newRow("name of 21 bytes in GBK from UTF-8")
        << "data" << recipeHeader + good + "汤类,十个字的名称正好二十x,a,b,c,d\r\n"
        << 3 << "21 bytes";
    // Twenty-five characters of 2 bytes and one letter make 51, one over the limit of 50.
    QTest::newRow("category of 51 bytes")
        << "data"
        << recipeHeader + "一二三四五六七八九十一二三四五六七八九十一二三四五x,b,c,d,e,f\r\n"
        << 2 << "51 bytes";
    QTest::newRow("second food of 21 bytes in GBK input")
        << "xksj" << gbk("食物,相克食物,相关内容\n猪肉,菱角,\n猪肉,十个字的名称正好二十x,\n") << 3
        << "21 bytes";
}

// Every failure names the line of the record at fault and leaves no file behind,
// neither the catalogue nor anything it was built in.
void TestDataTool::badInput()
{
    QFETCH(QString, alias);
    QFETCH(QByteArray, csv);
    QFETCH(int, line);
    QFETCH(QString, problem);

    writeFile("in.csv", csv);
    const Outcome imported = runTool({"import", alias, "in.csv"});
    QCOMPARE(imported.exitCode, 1);
    QCOMPARE(namedLine(imported.err), line);
    QVERIFY2(QString::fromUtf8(imported.err).contains(problem), imported.err.constData());
    QCOMPARE(filesHere(), QStringList{"in.csv"});
}

// Covers a catalogue being there or not, the option given or not, and bad input over an existing
// catalogue. The last column is the name found in record 1 afterwards, which tells the old content
// from the new.
void TestDataTool::replace_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("replaceOption");
    QTest::addColumn<bool>("goodInput");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("storedName");

    QTest::newRow("new catalogue") << false << false << true << 0 << QByteArray("new");
    QTest::newRow("--replace without a catalogue")
        << false << true << true << 0 << QByteArray("new");
    QTest::newRow("existing kept without --replace")
        << true << false << true << 1 << QByteArray("old");
    QTest::newRow("existing replaced") << true << true << true << 0 << QByteArray("new");
    QTest::newRow("existing kept when the input is bad")
        << true << true << false << 1 << QByteArray("old");
}

void TestDataTool::replace()
{
    QFETCH(bool, existing);
    QFETCH(bool, replaceOption);
    QFETCH(bool, goodInput);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, storedName);

    // The old catalogue has two records and the new one a single record, so the count as well as
    // the name shows which one is there.
    if (existing)
        makeCatalogue("data", {{"c", "old", "", "", "", ""}, {"c", "older", "", "", "", ""}});
    // The bad line has two fields instead of six and comes after a good one, so the import fails
    // when it already has a record to store. The old catalogue must still be complete then.
    writeFile("in.csv", recipeHeader + "c,new,,,,\r\n" + (goodInput ? "" : "c,bad\r\n"));

    QStringList args{"import", "data", "in.csv"};
    if (replaceOption)
        args.append("--replace");
    const Outcome imported = runTool(args);
    QCOMPARE(imported.exitCode, exitCode);
    if (existing && !replaceOption)
        QVERIFY(imported.err.contains("--replace"));

    const Records stored = readCatalogue("data");
    // Both numbers include the row of field names: 2 for one new record, 3 for two old ones.
    QCOMPARE(stored.size(), storedName == "new" ? 2 : 3);
    QCOMPARE(stored.at(1).at(1), storedName);
    QCOMPARE(filesHere(), (QStringList{"data.edb", "in.csv"}));
}

void TestDataTool::replaceDropsStaleJournal()
{
    makeCatalogue("data", {{"c", "old", "", "", "", ""}});
    // A journal left beside the file would belong to the old catalogue. SQLite could take it for
    // that of the new file, so an import that replaces must remove it.
    writeFile("data.edb-journal", QByteArray(4096, '\x5A'));
    writeFile("in.csv", recipeHeader + "c,new,,,,\r\n");

    using Taken = std::pair<durable::Step, std::string>;
    QList<Taken> steps;
    // Notes every step with its path, in order, and answers 0 each time, which lets the import run
    // to its end.
    durable::setStepHook([&](durable::Step step, const std::string& path) {
        steps.append({step, path});
        return 0;
    });
    const int exitCode = runTool({"import", "data", "in.csv", "--replace"}).exitCode;
    // The hook refers to the local list, so it is taken away before the first check that could
    // leave this function.
    durable::setStepHook({});
    QCOMPARE(exitCode, 0);
    QCOMPARE(filesHere(), (QStringList{"data.edb", "in.csv"}));
    QCOMPARE(readCatalogue("data").at(1).at(1), QByteArray("new"));
    // The journal's removal is on disk before the new file takes its name,
    // and so is the name.
    const qsizetype removal = steps.indexOf(Taken{durable::Step::Remove, "data.edb-journal"});
    const qsizetype rename = steps.indexOf(Taken{durable::Step::Rename, "data.edb"});
    QVERIFY(removal >= 0 && rename > removal);
    // Each step has to be followed directly by a sync of the folder. If nothing follows, value
    // gives a default pair instead of reading past the end, and the comparison fails.
    QCOMPARE(steps.value(removal + 1), Taken(durable::Step::SyncFolder, "."));
    QCOMPARE(steps.value(rename + 1), Taken(durable::Step::SyncFolder, "."));
}

// The damage is SQL run on a catalogue of three sound records. A leading "older" asks for the file
// to be turned into the older format first, with the rest, if there is any, run on the result.
void TestDataTool::check_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("sound") << "" << 0 << QStringList{"ok: 3 records"};
    QTest::newRow("TEXT value") << "UPDATE records SET f2 = 'plain' WHERE pos = record(2)" << 0
                                << QStringList{"ok: 3 records"};
    // A memo has no length limit, although the schema command prints 20 for it; 500 bytes are
    // accepted, while 21 in a name are a fault.
    QTest::newRow("long memo") << "UPDATE records SET f3 = zeroblob(500) WHERE pos = record(1)" << 0
                               << QStringList{"ok: 3 records"};
    QTest::newRow("NULL") << "UPDATE records SET f3 = NULL WHERE pos = record(2)" << 1
                          << QStringList{"record 2, field 3", "NULL", "1 fault"};
    QTest::newRow("integer") << "UPDATE records SET f1 = 7 WHERE pos = record(3)" << 1
                             << QStringList{"record 3, field 1", "integer"};
    QTest::newRow("real") << "UPDATE records SET f6 = 1.5 WHERE pos = record(1)" << 1
                          << QStringList{"record 1, field 6", "real"};
    QTest::newRow("name over its length")
        << "UPDATE records SET f2 = zeroblob(21) WHERE pos = record(1)" << 1
        << QStringList{"record 1, field 2", "21 bytes"};
    QTest::newRow("category over its length as TEXT")
        << "UPDATE records SET f1 = '" + QString(51, 'x') + "' WHERE pos = record(3)" << 1
        << QStringList{"record 3, field 1", "51 bytes"};
    // The four bytes after the letter have the shape of a GB18030 character but stand for none.
    QTest::newRow("invalid GBK") << "UPDATE records SET f4 = x'41FE39FE39' WHERE pos = record(2)"
                                 << 1
                                 << QStringList{"record 2, field 4", "not GBK text", "1 fault"};
    // Checking goes on after a fault, even within the same record, and the total counts faults,
    // not records.
    QTest::newRow("two faults in one record")
        << "UPDATE records SET f1 = NULL, f5 = 3 WHERE pos = record(2)" << 1
        << QStringList{"record 2, field 1", "record 2, field 5", "2 faults"};
    // The key is 2 to the power of 62, which SQLite can store as an integer but a catalogue does
    // not accept. The order of records hangs on these keys, so the whole file is refused rather
    // than one record reported.
    QTest::newRow("key out of range")
        << "UPDATE records SET pos = 4611686018427387904 WHERE pos = record(2)" << 1
        << QStringList{"not a catalogue: the order of the records is damaged"};
    QTest::newRow("index of the shown fields gone")
        << "DROP INDEX records_shown" << 1 << QStringList{"not a catalogue"};
    // Files of the older format are checked by their numbers, and not changed.
    QTest::newRow("older format") << "older" << 0
                                  << QStringList{"ok: 3 records, in the older file format"};
    // With number 2 gone the records run 1, 3, and the fault is reported at the 3.
    QTest::newRow("older format, gap in the record numbers")
        << "older; DELETE FROM records WHERE recno = 2" << 1
        << QStringList{"record 3: number out of sequence"};
    // The numbers become 2, 3, 4. The last has no gap before it, so the fault shows at the first,
    // where 1 was expected.
    QTest::newRow("older format, numbers not starting at 1")
        << "older; UPDATE records SET recno = 4 WHERE recno = 1" << 1
        << QStringList{"record 2: number out of sequence, 1 expected"};
    QTest::newRow("foreign SQLite file")
        << "PRAGMA application_id = 0" << 1 << QStringList{"not a catalogue"};
}

void TestDataTool::check()
{
    QFETCH(QString, damage);
    QFETCH(int, exitCode);
    QFETCH(QStringList, reported);

    // The first record fills its category with 50 bytes and its name with 20, so the rows
    // expecting "ok" also show that the limits themselves are allowed.
    makeCatalogue("data", {{gbk("一二三四五六七八九十一二三四五六七八九十一二三四五"),
                            gbk("十个字的名称正好二十"), "", "", "", ""},
                           {"a", "b", "c", "d", "e", "f"},
                           {"", "", "", "", "", ""}});
    if (damage.startsWith("older")) {
        QVERIFY(fixture::makeOlderFormat("data.edb"));
        // Cuts the 7 characters of "older; ". The word alone is shorter than that, which leaves an
        // empty string and so no SQL to run.
        damage = damage.mid(QStringLiteral("older; ").size());
    }
    if (!damage.isEmpty())
        execSql("data.edb", damage);
    // Taken after the damage is done, so the comparison below shows that check leaves the file
    // alone, an older format included.
    const QByteArray before = fixture::fileBytes("data.edb");

    const Outcome checked = runTool({"check", "data"});
    QCOMPARE(fixture::fileBytes("data.edb"), before);
    QCOMPARE(checked.exitCode, exitCode);
    for (const QString& text : reported)
        QVERIFY2(QString::fromUtf8(checked.out).contains(text), checked.out.constData());
    if (exitCode != 0)
        QVERIFY(!checked.out.contains("ok:"));
}

void TestDataTool::checkUnreadableFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("truncatedCatalogue");

    QTest::newRow("not SQLite") << QByteArray(8192, 'x') << false;
    // The length is given because the text SQLite starts its files with ends in a zero byte. With
    // 84 more bytes this makes the 100 of a file header and no page content behind it.
    QTest::newRow("SQLite header only")
        << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0') << false;
    // SQLite itself takes an empty file for an empty database, so it is the tool that has to
    // refuse this one.
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("truncated catalogue") << QByteArray() << true;
}

void TestDataTool::checkUnreadableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, truncatedCatalogue);

    if (truncatedCatalogue) {
        // The memos alone come to 200 times 300, or 60000 bytes, so the records fill many pages
        // and cutting the file in half takes away pages that are in use.
        Records records;
        for (int i = 0; i < 200; ++i)
            records.append({"c", QByteArray::number(i), QByteArray(300, 'm'), "", "", ""});
        makeCatalogue("data", records);
        content = readFile("data.edb");
        QVERIFY(content.size() > 16384);
        content.truncate(content.size() / 2);
    }
    writeFile("data.edb", content);

    const Outcome checked = runTool({"check", "data"});
    QCOMPARE(checked.exitCode, 1);
    QVERIFY(!checked.out.contains("ok:"));
    QVERIFY2(checked.out.contains("data.edb: "), checked.out.constData());
}

void TestDataTool::schema_data()
{
    // The output has one line per field: its number, name, type and length, separated by tabs.
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("schema");

    QTest::newRow("recipes") << "data" << recipeHeader
                             << QByteArray(
                                    "1\t分类\ttext\t50\n2\t名称\ttext\t20\n3\t原料\tmemo\t20\n"
                                    "4\t制作\tmemo\t20\n5\t服法\tmemo\t20\n6\t功效\tmemo\t20\n");
    QTest::newRow("incompatibility table")
        << "xksj" << QByteArray("食物,相克食物,相关内容\n")
        << QByteArray("1\t食物\ttext\t20\n2\t相克食物\ttext\t20\n3\t相关内容\tmemo\t20\n");
    // An alias with no schema of its own name gets the types and lengths of the recipes, with the
    // field names taken from the CSV header. The third name needs quotes there and keeps its comma
    // and both spaces.
    QTest::newRow("names from the header of another alias")
        << "my-list_2" << QByteArray("甲,乙,\" 丙,丁 \",戊,己,庚\n")
        << QByteArray("1\t甲\ttext\t50\n2\t乙\ttext\t20\n3\t 丙,丁 \tmemo\t20\n"
                      "4\t戊\tmemo\t20\n5\t己\tmemo\t20\n6\t庚\tmemo\t20\n");
}

void TestDataTool::schema()
{
    QFETCH(QString, alias);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, schema);

    writeFile("in.csv", header);
    // A header without records is enough for an import and gives an empty catalogue.
    QCOMPARE(runTool({"import", alias, "in.csv"}).exitCode, 0);
    const Outcome printed = runTool({"schema", alias});
    QCOMPARE(printed.exitCode, 0);
    QCOMPARE(printed.out, schema);
}

void TestDataTool::missingCatalogue_data()
{
    QTest::addColumn<QStringList>("args");

    QTest::newRow("import of a missing file") << QStringList{"import", "data", "absent.csv"};
    QTest::newRow("export") << QStringList{"export", "data"};
    QTest::newRow("schema") << QStringList{"schema", "data"};
    QTest::newRow("check") << QStringList{"check", "data"};
}

void TestDataTool::missingCatalogue()
{
    QFETCH(QStringList, args);

    const Outcome outcome = runTool(args);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY(outcome.out.isEmpty());
    // Only the import row has three arguments, and there the missing CSV file is named; the others
    // name the catalogue file.
    QVERIFY2(outcome.err.contains(args.size() == 3 ? "absent.csv" : "data.edb"),
             outcome.err.constData());
    // Looking for a catalogue must not create one, as SQLite does when it opens a missing file
    // with its default settings.
    QVERIFY(filesHere().isEmpty());
}

void TestDataTool::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("no command") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"list", "data"} << 2;
    QTest::newRow("import without a file") << QStringList{"import", "data"} << 2;
    QTest::newRow("import with two files") << QStringList{"import", "data", "in.csv", "b.csv"} << 2;
    QTest::newRow("export without an alias") << QStringList{"export"} << 2;
    QTest::newRow("schema with two aliases") << QStringList{"schema", "data", "swsj"} << 2;
    // An alias becomes a file name, so slashes, dots, a leading dash and characters outside ASCII
    // are refused as wrong usage before any file is touched.
    QTest::newRow("alias with a slash") << QStringList{"import", "../data", "in.csv"} << 2;
    QTest::newRow("alias with a dot") << QStringList{"import", "data.importing", "in.csv"} << 2;
    QTest::newRow("alias in Chinese") << QStringList{"import", "数据", "in.csv"} << 2;
    QTest::newRow("option for alias") << QStringList{"import", "-x", "in.csv"} << 2;
    QTest::newRow("--replace on export") << QStringList{"export", "data", "--replace"} << 2;
    QTest::newRow("help") << QStringList{"--help"} << 0;
}

void TestDataTool::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);

    // The input is a valid one, so a row fails because of its arguments alone, and an import that
    // went ahead by mistake would show up as another file.
    writeFile("in.csv", recipeHeader);
    const Outcome outcome = runTool(args);
    QCOMPARE(outcome.exitCode, exitCode);
    // Help that was asked for is normal output; after a mistake the same text goes to the error
    // stream, which keeps a redirected result empty.
    const QByteArray& usageText = exitCode == 0 ? outcome.out : outcome.err;
    QVERIFY2(usageText.contains("usage: vandrel-db import ALIAS FILE.csv"), usageText.constData());
    QCOMPARE(filesHere(), QStringList{"in.csv"});
}

void TestDataTool::search_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // The CSV read back, header first; empty when nothing is to be written.
    QTest::addColumn<QList<QStringList>>("rows");

    const QStringList header = {"记录号", "分类", "名称", "字段", "摘录"};
    QTest::newRow("characters") << QStringList{"search", "data", "山药"} << 0
                                << QList<QStringList>{header,
                                                      {"1", "粥类", "山药粥", "名称", "山药粥"}};
    // The letters stand for chang and shou, one reading of 長壽湯. Matching sees through the
    // traditional characters, but the output shows the text as stored.
    QTest::newRow("initials, the stored text shown")
        << QStringList{"search", "data", "cs"} << 0
        << QList<QStringList>{header, {"2", "汤类", "長壽湯", "名称", "長壽湯"}};
    // The word hits both category and name of record 2. An entry is listed once, with the first
    // field that matched.
    QTest::newRow("several entries, the first field with a hit")
        << QStringList{"search", "data", "tang"} << 0
        << QList<QStringList>{header,
                              {"2", "汤类", "長壽湯", "分类", "汤类"},
                              {"4", "汤类", "绿豆汤", "分类", "汤类"}};
    // Every word has to be found, but not in the same field: 鸡蛋 is among the ingredients and 补血 in
    // the last field. The snippet is of the first of these fields.
    QTest::newRow("words as separate arguments")
        << QStringList{"search", "data", "鸡蛋", "补血"} << 0
        << QList<QStringList>{header, {"2", "汤类", "長壽湯", "原料", "雞蛋2個"}};
    // The stored CRLF is shown as a single space, so a snippet stays on one line.
    QTest::newRow("a line break in the snippet")
        << QStringList{"search", "data", "冰糖"} << 0
        << QList<QStringList>{header, {"4", "汤类", "绿豆汤", "原料", "绿豆 冰糖"}};
    // The snippet keeps 12 characters before the hit, ten numerals plus comma and space, and marks
    // the cut with an ellipsis. The comma also makes the CSV writer quote the field.
    QTest::newRow("a snippet cut, with a comma")
        << QStringList{"search", "data", "解暑"} << 0
        << QList<QStringList>{header,
                              {"3", "茶饮", "薄荷茶", "功效", "…三四五六七八九十一二, 解暑"}};
    QTest::newRow("the incompatibility table")
        << QStringList{"search", "xksj", "jidan"} << 0
        << QList<QStringList>{{"记录号", "食物", "相克食物", "字段", "摘录"},
                              {"1", "鸡蛋", "糖精", "食物", "鸡蛋"}};
    QTest::newRow("no hit") << QStringList{"search", "data", "没有"} << 1
                            << QList<QStringList>{header};
    // The ingredients of record 1 contain 小米, but pinyin is matched in the text fields only, not
    // in memos.
    QTest::newRow("pinyin not in a memo")
        << QStringList{"search", "data", "xiaomi"} << 1 << QList<QStringList>{header};
    // The second argument is an ideographic space, which counts as blank too. A query without
    // words is wrong usage, not a search without hits.
    QTest::newRow("only spaces") << QStringList{"search", "data", " ", "　"} << 2
                                 << QList<QStringList>{};
    QTest::newRow("no query") << QStringList{"search", "data"} << 2 << QList<QStringList>{};
    QTest::newRow("missing catalogue")
        << QStringList{"search", "swsj", "山药"} << 2 << QList<QStringList>{};
    QTest::newRow("damaged catalogue")
        << QStringList{"search", "slys", "山药"} << 2 << QList<QStringList>{};
    QTest::newRow("not an alias") << QStringList{"search", "../data", "山药"} << 2
                                  << QList<QStringList>{};
}

void TestDataTool::search()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QList<QStringList>, rows);

    makeCatalogue("data",
                  {{gbk("粥类"), gbk("山药粥"), gbk("山药30克，小米50克"), gbk("煮粥"), "", ""},
                   {gbk("汤类"), gbk("長壽湯"), gbk("雞蛋2個"), "", "", gbk("补血")},
                   {gbk("茶饮"), gbk("薄荷茶"), gbk("薄荷10克"), "", "",
                    gbk("一二三四五六七八九十一二三四五六七八九十一二, 解暑")},
                   {gbk("汤类"), gbk("绿豆汤"), gbk("绿豆\r\n冰糖"), "", "", ""}});
    makeCatalogue("xksj", {{gbk("鸡蛋"), gbk("糖精"), gbk("同食不宜")}});
    // Not a catalogue at all.
    writeFile("slys.edb", QByteArray(8192, 'x'));
    const QByteArray slys = readFile("slys.edb");

    const Outcome outcome = runTool(args);
    QCOMPARE(outcome.exitCode, exitCode);
    QCOMPARE(readCsv(outcome.out), rows);
    // Finding nothing is a regular result and prints no error.
    QCOMPARE(outcome.err.isEmpty(), exitCode != 2);
    // Searching writes nothing.
    QCOMPARE(readFile("slys.edb"), slys);
    // The missing swsj must not have been created by the attempt to open it.
    QCOMPARE(filesHere(), (QStringList{"data.edb", "slys.edb", "xksj.edb"}));
}

void TestDataTool::searchAll_data()
{
    QTest::addColumn<QStringList>("query");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("damaged");
    QTest::addColumn<int>("exitCode");
    // The CSV read back, header first; empty when nothing is to be written.
    QTest::addColumn<QList<QStringList>>("rows");

    const QStringList header = {"数据库", "记录号", "分类", "名称", "字段", "摘录"};
    // With "all" in place of an alias each row starts with the alias it came from. Rows are
    // grouped by catalogue in a fixed order, not by name, with the records of each in their stored
    // order.
    QTest::newRow("every catalogue and the table, in the search window's order")
        << QStringList{"山药"} << QString() << QString() << 0
        << QList<QStringList>{header,
                              {"data", "1", "粥类", "山药粥", "名称", "山药粥"},
                              {"data", "3", "汤类", "山药排骨汤", "名称", "山药排骨汤"},
                              {"swsj", "1", "蔬菜类", "山药", "名称", "山药"},
                              {"slys", "1", "药膳", "黄芪炖鸡", "原料", "黄芪 怀山药"},
                              {"wdsj", "2", "我的", "补脾方", "原料", "怀山药15克"},
                              {"xksj", "2", "山药", "鲫鱼", "食物", "山药"}};
    QTest::newRow("pinyin, words in different fields")
        << QStringList{"jidan", "糖精"} << QString() << QString() << 0
        << QList<QStringList>{header, {"xksj", "1", "鸡蛋", "糖精", "食物", "鸡蛋"}};
    QTest::newRow("no hit") << QStringList{"没有"} << QString() << QString() << 1
                            << QList<QStringList>{header};
    QTest::newRow("only spaces") << QStringList{" "} << QString() << QString() << 2
                                 << QList<QStringList>{};
    QTest::newRow("no query") << QStringList{} << QString() << QString() << 2
                              << QList<QStringList>{};
    // A missing file is named and passed over, as the search window does; a
    // damaged one fails the search, with no partial list.
    QTest::newRow("a catalogue missing")
        << QStringList{"山药"} << "wdsj" << QString() << 0
        << QList<QStringList>{header,
                              {"data", "1", "粥类", "山药粥", "名称", "山药粥"},
                              {"data", "3", "汤类", "山药排骨汤", "名称", "山药排骨汤"},
                              {"swsj", "1", "蔬菜类", "山药", "名称", "山药"},
                              {"slys", "1", "药膳", "黄芪炖鸡", "原料", "黄芪 怀山药"},
                              {"xksj", "2", "山药", "鲫鱼", "食物", "山药"}};
    // The fish occurs in the missing table alone. Passing over the table is no failure, so the
    // exit code is 1 for no hit, not 2.
    QTest::newRow("the table missing, no hit elsewhere")
        << QStringList{"鲫鱼"} << "xksj" << QString() << 1 << QList<QStringList>{header};
    QTest::newRow("a catalogue damaged")
        << QStringList{"山药"} << QString() << "swsj" << 2 << QList<QStringList>{};
    // Damage outweighs absence, so the exit code is 2, and the test still expects both files to be
    // named.
    QTest::newRow("one missing, one damaged") << QStringList{"山药"} << "data"
                                              << "slys" << 2 << QList<QStringList>{};
}

void TestDataTool::searchAll()
{
    QFETCH(QStringList, query);
    QFETCH(QString, missing);
    QFETCH(QString, damaged);
    QFETCH(int, exitCode);
    QFETCH(QList<QStringList>, rows);

    makeCatalogue("data", {{gbk("粥类"), gbk("山药粥"), gbk("山药30克"), "", "", ""},
                           {gbk("汤类"), gbk("绿豆汤"), gbk("绿豆"), "", "", ""},
                           {gbk("汤类"), gbk("山药排骨汤"), gbk("排骨"), "", "", ""}});
    makeCatalogue("swsj", {{gbk("蔬菜类"), gbk("山药"), "", "", "", ""}});
    makeCatalogue("slys", {{gbk("药膳"), gbk("黄芪炖鸡"), gbk("黄芪 怀山药"), "", "", ""}});
    makeCatalogue("wdsj", {{gbk("我的"), gbk("红枣茶"), gbk("红枣"), "", "", ""},
                           {gbk("我的"), gbk("补脾方"), gbk("怀山药15克"), "", "", ""}});
    makeCatalogue("xksj",
                  {{gbk("鸡蛋"), gbk("糖精"), gbk("同食不宜")}, {gbk("山药"), gbk("鲫鱼"), ""}});
    if (!missing.isEmpty())
        QVERIFY(QFile::remove(missing + ".edb"));
    if (!damaged.isEmpty())
        writeFile(damaged + ".edb", QByteArray(8192, 'x'));
    // Listed after the removal and the damage, so any file the search adds or deletes shows up at
    // the end.
    const QStringList files = filesHere();

    const Outcome outcome = runTool(QStringList{"search", "all"} + query);
    QCOMPARE(outcome.exitCode, exitCode);
    QCOMPARE(readCsv(outcome.out), rows);
    // A missing catalogue is mentioned on the error stream even when the search succeeds.
    QCOMPARE(outcome.err.isEmpty(), exitCode != 2 && missing.isEmpty());
    for (const QString& alias : {missing, damaged}) {
        if (!alias.isEmpty())
            QVERIFY2(outcome.err.contains((alias + ".edb").toUtf8()), outcome.err.constData());
    }
    QCOMPARE(filesHere(), files);
}

// Ties the name of each catalogue to the help text and the manual page, which both have to change
// along with it.
void TestDataTool::aliasesNamed_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("name");

    QTest::newRow("data") << "data"
                          << "家庭食疗数据库";
    QTest::newRow("swsj") << "swsj"
                          << "家庭食疗食物";
    QTest::newRow("slys") << "slys"
                          << "家庭食疗药膳";
    QTest::newRow("wdsj") << "wdsj"
                          << "我的家庭食疗";
    QTest::newRow("xksj") << "xksj"
                          << "食物相克";
}

void TestDataTool::aliasesNamed()
{
    QFETCH(QString, alias);
    QFETCH(QString, name);

    const Outcome help = runTool({"--help"});
    QCOMPARE(help.exitCode, 0);
    // The line breaks on both sides make this match a whole line, so a longer name that starts the
    // same way does not pass.
    QVERIFY2(help.out.contains(("\n  " + alias + "  " + name + "\n").toUtf8()),
             help.out.constData());
    // The usage printed on a mistake is the same text.
    QVERIFY(runTool({"search", alias}).err.contains(help.out));

    // init has changed the current folder, so the path this macro holds must be an absolute one.
    const QByteArray manual = readFile(VANDREL_MAN_PAGE);
    QVERIFY(!manual.isEmpty());
    QVERIFY2(manual.contains((".B " + alias + "\n" + name + "\n").toUtf8()), qPrintable(alias));
}

QTEST_GUILESS_MAIN(TestDataTool)

#include "TestDataTool.moc"
