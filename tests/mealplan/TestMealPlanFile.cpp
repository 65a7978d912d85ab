/*
 * Checks the list's text form in memory, without touching a file. The rows of readBack run both
 * ways, through toText and back through fromText, so one table fixes the written form and its
 * reading. The rows of foreignOrDamagedText go through fromText alone, because toText would not
 * write such input.
 */
#include "MealPlan.h"
#include "Text.h"

#include <QTest>

using mealplan::Entry;

namespace {

// The literals here are UTF-8 while an Entry holds GBK, so category and name are converted; the
// alias is plain ASCII and goes in as it is.
Entry entry(const char* alias, const char* category, const char* name)
{
    return {alias, text::utf8ToGbk(category), text::utf8ToGbk(name)};
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Entry>)

// The list's file, read back as written; what it can't hold is escaped.
class TestMealPlanFile final : public QObject
{
    Q_OBJECT

private slots:
    void readBack_data();
    void readBack();
    void foreignOrDamagedText_data();
    void foreignOrDamagedText();
};

void TestMealPlanFile::readBack_data()
{
    QTest::addColumn<std::vector<Entry>>("entries");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("empty") << std::vector<Entry>{} << QByteArray("数据库\t分类\t名称\n");
    QTest::newRow("plain")
        << std::vector<Entry>{entry("data", "感冒调养", "葱白生姜汤"),
                              entry("swsj", "水果类", "梨")}
        << QByteArray("数据库\t分类\t名称\ndata\t感冒调养\t葱白生姜汤\nswsj\t水果类\t梨\n");
    // Tabs part the fields and line breaks end the rows, so both are escaped. The backslash is
    // doubled as well: otherwise a typed backslash and n would read back as a line break.
    QTest::newRow("tabs, line breaks and backslashes in a text")
        << std::vector<Entry>{entry("wdsj", "甲\t乙", "a\\n\r\nb")}
        << QByteArray("数据库\t分类\t名称\nwdsj\t甲\\t乙\ta\\\\n\\r\\nb\n");
    // An empty name still leaves its tab, so the line keeps three fields and isn't taken for one
    // cut short.
    QTest::newRow("a category-only record") << std::vector<Entry>{entry("wdsj", "自制", "")}
                                            << QByteArray("数据库\t分类\t名称\nwdsj\t自制\t\n");
}

void TestMealPlanFile::readBack()
{
    QFETCH(std::vector<Entry>, entries);
    QFETCH(QByteArray, text);

    QCOMPARE(QByteArray::fromStdString(mealplan::toText(entries)), text);
    QVERIFY(mealplan::fromText(text.toStdString()) == entries);
}

void TestMealPlanFile::foreignOrDamagedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::vector<Entry>>("entries");

    const std::vector<Entry> pear{entry("swsj", "水果类", "梨")};
    QTest::newRow("another file") << QByteArray("名称\n梨\n") << std::vector<Entry>{};
    QTest::newRow("nothing") << QByteArray() << std::vector<Entry>{};
    QTest::newRow("CR LF line ends")
        << QByteArray("数据库\t分类\t名称\r\nswsj\t水果类\t梨\r\n") << pear;
    // The line with two fields is skipped without ending the reading, and the repeated pear adds
    // no second entry.
    QTest::newRow("a line cut short and a duplicate are passed over")
        << QByteArray("数据库\t分类\t名称\nswsj\t水果类\t梨\nswsj\t水果\nswsj\t水果类\t梨\n")
        << pear;
}

void TestMealPlanFile::foreignOrDamagedText()
{
    QFETCH(QByteArray, text);
    QFETCH(std::vector<Entry>, entries);

    QVERIFY(mealplan::fromText(text.toStdString()) == entries);
}

QTEST_APPLESS_MAIN(TestMealPlanFile)
#include "TestMealPlanFile.moc"
