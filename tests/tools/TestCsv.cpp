/*
 * Checks the three parts that carry CSV in and out: csvToGbk settles the encoding of a file's
 * bytes and yields GBK, CsvReader splits such text into records, and CsvWriter produces it. The
 * read test runs the first two in a row as an import would, the line and error tests give bytes
 * straight to the reader, and writeThenRead joins writer and reader without the encoding step. The
 * reader ends in the same way at the end of the text and at a fault, so its error text has to be
 * looked at after the last record.
 */
#include "CsvEncoding.h"
#include "CsvReader.h"
#include "CsvWriter.h"
#include "Text.h"

#include <QTest>
#include <sstream>

using Records = QList<QByteArrayList>;

namespace {

QByteArray gbk(const char* utf8)
{
    return QByteArray::fromStdString(text::utf8ToGbk(utf8));
}

std::vector<std::string> toFields(const QByteArrayList& fields)
{
    std::vector<std::string> result;
    for (const QByteArray& field : fields)
        result.push_back(field.toStdString());
    return result;
}

QByteArrayList fromFields(const std::vector<std::string>& fields)
{
    QByteArrayList result;
    for (const std::string& field : fields)
        result.append(QByteArray::fromStdString(field));
    return result;
}

// Stops when next returns false, which happens at the end of the text as well as at malformed
// input, so callers must look at reader.error() to tell them apart. The line number is taken right
// after each record, while it still belongs to that record.
Records readAll(CsvReader& reader, QList<int>* lines = nullptr)
{
    Records records;
    std::vector<std::string> fields;
    while (reader.next(fields)) {
        records.append(fromFields(fields));
        if (lines)
            lines->append(reader.recordLine());
    }
    return records;
}

} // namespace

class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void recordLines_data();
    void recordLines();
    void malformed_data();
    void malformed();
    void write_data();
    void write();
    void writeThenRead_data();
    void writeThenRead();
    void encoding_data();
    void encoding();
};

// File bytes go through the encoding step as an import does, so the byte order
// mark and UTF-8 input belong here too; the records come out in GBK.
void TestCsv::read_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Records>("records");

    QTest::newRow("LF separators") << QByteArray("a,b\nc,d\n") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("CRLF separators")
        << QByteArray("a,b\r\nc,d\r\n") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("last line without line break")
        << QByteArray("a,b\nc,d") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("quoted last field without line break")
        << QByteArray("a,\"b\"") << Records{{"a", "b"}};
    QTest::newRow("comma in quotes") << QByteArray("\"a,b\",c\n") << Records{{"a,b", "c"}};
    QTest::newRow("doubled quotes")
        << QByteArray("\"say \"\"hi\"\"\",x\n") << Records{{"say \"hi\"", "x"}};
    // Of the four quotes the outer two enclose the field and the inner two stand for one quote.
    QTest::newRow("nothing but a quote") << QByteArray("\"\"\"\"\n") << Records{{"\""}};
    QTest::newRow("LF inside quotes kept")
        << QByteArray("\"1\n2\",x\r\ny,z\r\n") << Records{{"1\n2", "x"}, {"y", "z"}};
    QTest::newRow("CRLF inside quotes kept")
        << QByteArray("\"1\r\n2\",x\n") << Records{{"1\r\n2", "x"}};
    QTest::newRow("spaces around unquoted fields kept")
        << QByteArray(" a , b \n") << Records{{" a ", " b "}};
    QTest::newRow("spaces inside quotes kept")
        << QByteArray("\" a \",\"b  \"\n") << Records{{" a ", "b  "}};
    QTest::newRow("empty fields") << QByteArray(",,\n") << Records{{"", "", ""}};
    QTest::newRow("empty quoted fields") << QByteArray("\"\",\"\"\n") << Records{{"", ""}};
    // A comma always promises another field, so the text ends with an empty one even though
    // nothing follows it, not even a line break.
    QTest::newRow("comma at the very end") << QByteArray("a,") << Records{{"a", ""}};
    // A blank line yields no record at all, rather than a record with one empty field. The
    // writer's "lone empty field" row depends on this.
    QTest::newRow("blank lines skipped") << QByteArray("\na\n\r\nb\r\n\n") << Records{{"a"}, {"b"}};
    QTest::newRow("UTF-8 converted to GBK")
        << QByteArray("分类,\"名,称\"\n") << Records{{gbk("分类"), gbk("名,称")}};
    QTest::newRow("UTF-8 byte order mark dropped")
        << QByteArray("\xEF\xBB\xBF名称,x\n") << Records{{gbk("名称"), "x"}};
    QTest::newRow("GBK taken as it is")
        << gbk("汤类,\"红枣\n汤\"\n") << Records{{gbk("汤类"), gbk("红枣\n汤")}};
}

void TestCsv::read()
{
    QFETCH(QByteArray, file);
    QFETCH(Records, records);

    const GbkCsv csv = csvToGbk(file.toStdString());
    QVERIFY(csv.ok);
    CsvReader reader(csv.text);
    QCOMPARE(readAll(reader), records);
    // Matching records alone would not show a fault met after the last good one.
    QVERIFY(reader.error().empty());
}

void TestCsv::recordLines_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QList<int>>("lines");

    QTest::newRow("one record a line") << QByteArray("a\r\nb\nc") << QList<int>{1, 2, 3};
    QTest::newRow("line breaks inside quotes")
        << QByteArray("h\n\"a\nb\r\nc\",x\nd\n") << QList<int>{1, 2, 5};
    QTest::newRow("blank lines between records")
        << QByteArray("\nh\n\n\r\nd\n") << QList<int>{2, 5};
}

void TestCsv::recordLines()
{
    QFETCH(QByteArray, csv);
    QFETCH(QList<int>, lines);

    const std::string data = csv.toStdString();
    CsvReader reader(data);
    QList<int> seen;
    readAll(reader, &seen);
    QCOMPARE(seen, lines);
}

void TestCsv::malformed_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<int>("goodRecords");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("problem");

    QTest::newRow("unterminated quote")
        << QByteArray("h\nok\n\"abc\nmore\n") << 2 << 3 << "unterminated";
    QTest::newRow("unterminated quote after a multi-line record")
        << QByteArray("h\n\"x\ny\"\n\"z\n") << 2 << 4 << "unterminated";
    QTest::newRow("quote inside an unquoted field")
        << QByteArray("h\nab\"c\"\n") << 1 << 2 << "quote inside";
    // The space already belongs to the field, which makes it an unquoted one, so the quote after
    // it is out of place.
    QTest::newRow("space before an opening quote")
        << QByteArray("h\n \"a\"\n") << 1 << 2 << "quote inside";
    QTest::newRow("text after a closing quote")
        << QByteArray("h\n\"a\"b,c\n") << 1 << 2 << "after a closing quote";
    QTest::newRow("carriage return alone")
        << QByteArray("h\na\rb\n") << 1 << 2 << "carriage return";
}

void TestCsv::malformed()
{
    QFETCH(QByteArray, csv);
    QFETCH(int, goodRecords);
    QFETCH(int, line);
    QFETCH(QString, problem);

    const std::string data = csv.toStdString();
    CsvReader reader(data);
    // Records before the fault are still handed out; it is for the caller to discard them.
    QCOMPARE(readAll(reader).size(), goodRecords);
    QCOMPARE(reader.recordLine(), line);
    QVERIFY2(QString::fromStdString(reader.error()).contains(problem), reader.error().c_str());
    std::vector<std::string> fields;
    // A fault is final: asking again must not resume behind it.
    QVERIFY(!reader.next(fields));
}

// Quotes appear only where reading back needs them or where blanks at the edge could get lost: the
// space inside "b c" brings none, the one in front of " a" does. Each record ends with CRLF,
// whatever line breaks its fields contain.
void TestCsv::write_data()
{
    QTest::addColumn<QByteArrayList>("fields");
    QTest::addColumn<QByteArray>("csv");

    QTest::newRow("plain") << QByteArrayList{"a", "b c"} << QByteArray("a,b c\r\n");
    QTest::newRow("comma") << QByteArrayList{"a,b", "c"} << QByteArray("\"a,b\",c\r\n");
    QTest::newRow("quote") << QByteArrayList{"say \"hi\""} << QByteArray("\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("carriage return") << QByteArrayList{"a\rb"} << QByteArray("\"a\rb\"\r\n");
    QTest::newRow("line feed") << QByteArrayList{"a\nb", "c"} << QByteArray("\"a\nb\",c\r\n");
    QTest::newRow("leading space") << QByteArrayList{" a", "b"} << QByteArray("\" a\",b\r\n");
    QTest::newRow("trailing space") << QByteArrayList{"a", "b "} << QByteArray("a,\"b \"\r\n");
    QTest::newRow("leading tab") << QByteArrayList{"\ta"} << QByteArray("\"\ta\"\r\n");
    QTest::newRow("empty fields") << QByteArrayList{"", "", ""} << QByteArray(",,\r\n");
    // Written bare, this record would be an empty line, which the reader skips, so it has to be a
    // pair of quotes.
    QTest::newRow("lone empty field") << QByteArrayList{""} << QByteArray("\"\"\r\n");
    QTest::newRow("GBK bytes unchanged")
        << QByteArrayList{gbk("红枣"), gbk("𠀀")} << gbk("红枣,𠀀\r\n");
}

void TestCsv::write()
{
    QFETCH(QByteArrayList, fields);
    QFETCH(QByteArray, csv);

    std::ostringstream out;
    CsvWriter writer(out);
    writer.writeRecord(toFields(fields));
    QCOMPARE(QByteArray::fromStdString(out.str()), csv);
}

void TestCsv::writeThenRead_data()
{
    QTest::addColumn<Records>("records");

    // The fields include ones made solely of quotes, commas, blanks or line breaks, and the first
    // record ends in a lone comma, so a missing quote would shift every field after it.
    QTest::newRow("awkward texts")
        << Records{{" lead", "trail ", "\"", "a,b", "x\r\ny\nz\r", "", "\"\"", ","},
                   {gbk("红枣 汤"), gbk("“引号”"), "\t", " ", "a\"b", "\r\n", "", "end"}};
    QTest::newRow("single fields, one empty") << Records{{""}, {"a"}, {""}};
    // No records must give no output, and reading that back is no error.
    QTest::newRow("nothing") << Records{};
}

void TestCsv::writeThenRead()
{
    QFETCH(Records, records);

    std::ostringstream out;
    CsvWriter writer(out);
    for (const QByteArrayList& record : records)
        writer.writeRecord(toFields(record));
    const std::string csv = out.str();
    CsvReader reader(csv);
    QCOMPARE(readAll(reader), records);
    QVERIFY(reader.error().empty());
}

// On success badLine is 0; on failure the text is empty, with nothing of the part converted so
// far, and badLine counts from 1.
void TestCsv::encoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("badLine");

    QTest::newRow("ASCII") << QByteArray("a,b\r\n") << true << QByteArray("a,b\r\n") << 0;
    QTest::newRow("UTF-8") << QByteArray("名称\n红枣") << true << gbk("名称\n红枣") << 0;
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF名称\r\n") << true << gbk("名称\r\n") << 0;
    QTest::newRow("UTF-8 four-byte character")
        << QByteArray("𠀀") << true << QByteArray("\x95\x32\x82\x36") << 0;
    QTest::newRow("GBK") << gbk("汤类,红枣\n") << true << gbk("汤类,红枣\n") << 0;
    QTest::newRow("GB18030 four-byte character")
        << gbk("粥𠀀\n") << true << QByteArray("\xD6\xE0\x95\x32\x82\x36\n") << 0;
    // The byte FF is not allowed in either encoding, so the line is the same whichever way the
    // file is read.
    QTest::newRow("neither") << QByteArray("a\nb\n\xFF\xFE\nc") << false << QByteArray() << 3;
    // "汤" in UTF-8 ends in a lone GBK lead byte, so lines 2 and 3 are UTF-8 only.
    QTest::newRow("UTF-8 damaged on line 4")
        << QByteArray("h\n汤\n汤\n\xFF\n") << false << QByteArray() << 4;
    QTest::newRow("GBK damaged on line 3")
        << (gbk("h\n汤\n") + "\xFF\n") << false << QByteArray() << 3;
    // One character cut short in a UTF-8 file, whose bytes then happen to be
    // well-formed GB18030: refused, not read as GBK.
    QByteArray cut = "分类,名称\n粥类,山药粥\n";
    // The first line takes 14 bytes and "粥类," 7 more, so 山 occupies bytes 21 to 23. It is E5 B1
    // B1, so taking out either B1 leaves the same bytes.
    cut.remove(22, 1); // the last byte of 山
    QTest::newRow("UTF-8 with one character cut") << cut << false << QByteArray() << 2;
    QTest::newRow("GB18030 form that maps to nothing")
        << (gbk("h\n") + "\xFE\x39\xFE\x39\n") << false << QByteArray() << 2;
    QTest::newRow("byte order mark before GBK")
        << (QByteArray("\xEF\xBB\xBFh\n") + gbk("汤\n")) << false << QByteArray() << 2;
}

void TestCsv::encoding()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, ok);
    QFETCH(QByteArray, text);
    QFETCH(int, badLine);

    const GbkCsv csv = csvToGbk(file.toStdString());
    QCOMPARE(csv.ok, ok);
    QCOMPARE(QByteArray::fromStdString(csv.text), text);
    QCOMPARE(csv.badLine, badLine);
}

QTEST_GUILESS_MAIN(TestCsv)

#include "TestCsv.moc"
