/*
 * Checks how an ingredients text is split into names and amounts, and how those names are matched
 * against pairs of foods that don't go together. The tables of names and items cover the
 * splitting, the table of hints covers the matching against pairs built in memory, and the last
 * two tests read pairs from a catalogue file. Texts go in through the conversion the catalogue
 * uses, while names and items come back as UTF-8. The in-memory pairs and the file are both made
 * from one table, whose order decides the record numbers expected.
 */
#include "IncompatibilityHints.h"
#include "StoreFixture.h"
#include "Text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

std::string gbk(const char* utf8)
{
    return text::utf8ToGbk(utf8);
}

// The table the hints are tried against, food 1 and food 2 as stored.
const QList<QPair<const char*, const char*>> table = {
    {"葱", "蜂蜜"},   {"鸡蛋", "糖精"}, {"鸡", "芝麻"},   {"红糖", "皮蛋"},
    {"韭菜", "牛肉"}, {"牛肉", "栗子"}, {"羊肉", "西瓜"}, {"三七", "鱼"},
};

std::vector<incompatibility::Pair> pairs()
{
    std::vector<incompatibility::Pair> result;
    // Numbers the pairs from 1 in the order of the table, so 葱 with 蜂蜜 is record 1 and 三七 with 鱼
    // is record 8. Moving a row in the table changes the numbers that hints_data() expects.
    int record = 0;
    for (const auto& [food1, food2] : table)
        result.push_back({++record, gbk(food1), gbk(food2), gbk("相克")});
    return result;
}

} // namespace

class TestIncompatibilityHints : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void items_data();
    void items();
    void hints_data();
    void hints();
    void readPairs();
    void readPairsOfAMissingTable();
};

void TestIncompatibilityHints::names_data()
{
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QStringList>("names");

    // An amount is taken off at either end of a name, but only if something is left. 鸡蛋两个 becomes
    // 鸡蛋, while in 千张200克 only 200克 goes, although 千 is a numeral and 张 a unit. A unit without a
    // number, as in 葱段, belongs to the name.
    const QList<std::tuple<const char*, const char*, QStringList>> rows = {
        {"amounts after the names", "鸡蛋2个，红糖适量。葱白10克", {"鸡蛋", "红糖", "葱白"}},
        {"Chinese numbers and units", "鸡蛋两个、猪肉二两、生姜三片", {"鸡蛋", "猪肉", "生姜"}},
        {"amounts before the names", "一个鸡蛋 2片姜 半斤牛肉", {"鸡蛋", "姜", "牛肉"}},
        {"each and about", "葱、姜各10克，鸡蛋约2个，红枣10余枚", {"葱", "姜", "鸡蛋", "红枣"}},
        {"decimals, fractions and ranges",
         "蜂蜜0.5勺，鸡蛋1/2个，红枣3～5枚，山药3-5片",
         {"蜂蜜", "鸡蛋", "红枣", "山药"}},
        {"letters as units", "枸杞15g，牛奶200ML，盐1克", {"枸杞", "牛奶", "盐"}},
        {"parentheses, line breaks and joining words",
         "鸡蛋（去壳）\r\n葱和姜及蒜",
         {"鸡蛋", "去壳", "葱", "姜", "蒜"}},
        {"a unit without a number stays", "葱段，姜片，面条", {"葱段", "姜片", "面条"}},
        {"a name of numerals stays", "三七10克，八角2个，五花肉", {"三七", "八角", "五花肉"}},
        {"a name that is all amount stays", "千张200克", {"千张"}},
        {"traditional and full width", "雞蛋２個，紅糖適量", {"鸡蛋", "红糖"}},
    };
    for (const auto& [name, ingredients, names] : rows)
        QTest::newRow(name) << QString::fromUtf8(ingredients) << names;
}

void TestIncompatibilityHints::names()
{
    QFETCH(QString, ingredients);
    QFETCH(QStringList, names);

    QStringList found;
    // The names come back in simplified characters whatever the text used, in the order of the
    // text.
    for (const std::string& name : incompatibility::ingredientNames(text::fromQString(ingredients)))
        found.append(QString::fromStdString(name));
    QCOMPARE(found, names);
}

void TestIncompatibilityHints::items_data()
{
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QStringList>("items"); // "key|name as written|amount as written"

    // In 葱、姜各10克 the amount goes to 姜 alone and 葱 has none. Amounts at both ends are joined in
    // their written order, so 2片姜约5克 gives 2片约5克. An amount standing alone is put in parentheses
    // and added to the item before it, which is how 盐，适量。300克 gives （适量）（300克）.
    const QList<std::tuple<const char*, const char*, QStringList>> rows = {
        {"amounts after and before",
         "鸡蛋2个，一个番茄，红糖适量",
         {"鸡蛋|鸡蛋|2个", "番茄|番茄|一个", "红糖|红糖|适量"}},
        {"amounts taken off one after another",
         "葱、姜各10克，红枣10余枚",
         {"葱|葱|", "姜|姜|各10克", "红枣|红枣|10余枚"}},
        {"both ends", "2片姜约5克", {"姜|姜|2片约5克"}},
        {"written as typed, keyed as folded",
         "雞蛋２個，紅糖適量",
         {"鸡蛋|雞蛋|２個", "红糖|紅糖|適量"}},
        {"no amount", "葱段，面条", {"葱段|葱段|", "面条|面条|"}},
        {"an amount alone belongs to the item before it", "鲫鱼1条（约300克），盐，适量。300克",
         {"鲫鱼|鲫鱼|1条（约300克）", "盐|盐|（适量）（300克）"}},
        {"a name of numerals and a unit is no amount", "千张，三七",
         {"千张|千张|", "三七|三七|"}},
    };
    for (const auto& [name, ingredients, items] : rows)
        QTest::newRow(name) << QString::fromUtf8(ingredients) << items;
}

void TestIncompatibilityHints::items()
{
    QFETCH(QString, ingredients);
    QFETCH(QStringList, items);

    QStringList found;
    // An item without an amount ends in a bare bar, as in "葱|葱|", so a missing amount can't be
    // taken for a missing part.
    for (const incompatibility::Item& item :
         incompatibility::ingredientItems(text::fromQString(ingredients)))
        found << QString::fromStdString(item.key + "|" + item.name + "|" + item.amount);
    QCOMPARE(found, items);
}

void TestIncompatibilityHints::hints_data()
{
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QList<int>>("records");

    // Foods are compared as whole names: 洋葱 is not 葱, and 鸡蛋 doesn't bring up the pair of 鸡 and
    // 芝麻. Their order in the text doesn't matter, as 牛肉 before 韭菜 still finds record 5. A food
    // named twice makes no pair with itself.
    const QList<std::tuple<const char*, const char*, QList<int>>> rows = {
        {"a pair", "葱10克，蜂蜜适量", {1}},
        {"one food of a pair only", "鸡蛋2个，清水适量", {}},
        {"names inside longer words", "洋葱1个，葱白3根，鸡蛋清，蜂蜜水", {}},
        {"鸡 is not 鸡蛋", "鸡蛋两个，芝麻适量", {}},
        {"鸡 on its own", "鸡1只，芝麻10克", {3}},
        {"amounts after the names", "鸡蛋两个，糖精少许", {2}},
        {"traditional characters", "雞蛋2個，糖精少許，紅糖適量，皮蛋1個", {2, 4}},
        {"one food in two pairs", "牛肉200克、韭菜100克、栗子10个", {5, 6}},
        {"a name of numerals", "三七10克，鱼1条", {8}},
        {"one food named twice", "羊肉、羊肉", {}},
        {"empty", "", {}},
    };
    for (const auto& [name, ingredients, records] : rows)
        QTest::newRow(name) << QString::fromUtf8(ingredients) << records;
}

void TestIncompatibilityHints::hints()
{
    QFETCH(QString, ingredients);
    QFETCH(QList<int>, records);

    QList<int> found;
    for (const incompatibility::Pair& pair :
         incompatibility::hints(text::fromQString(ingredients), pairs())) {
        found.append(pair.record);
        // The remark has to come through unchanged and in GBK, since it is passed along with the
        // pair.
        QCOMPARE(pair.remark, gbk("相克"));
    }
    QCOMPARE(found, records);
}

void TestIncompatibilityHints::readPairs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An absolute path, because the current folder is set back before the file is read.
    const QString path = dir.filePath("xksj.edb");
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    std::vector<fixture::Record> records;
    // Three fields to a record, in the order food 1, food 2, remark, which is the order
    // readPairs() is checked against below.
    for (const auto& [food1, food2] : table)
        records.push_back({gbk(food1), gbk(food2), gbk("同食不宜")});
    const bool made = fixture::makeCatalogue("xksj", records);
    // Set back before the result is checked: a failed QVERIFY returns at once and would leave the
    // process in the temporary folder while it is deleted.
    QDir::setCurrent(previous);
    QVERIFY(made);

    const incompatibility::Pairs read = incompatibility::readPairs(path.toStdString());
    QCOMPARE(int(read.problem.fault), int(store::Fault::None));
    QCOMPARE(read.pairs.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Records count from 1 while the vector counts from 0.
        QCOMPARE(read.pairs[i].record, int(i) + 1);
        QCOMPARE(read.pairs[i].food1, records[i][0]);
        QCOMPARE(read.pairs[i].food2, records[i][1]);
        QCOMPARE(read.pairs[i].remark, records[i][2]);
    }
    // Pairs read from a file must serve for hints just as those built in memory: 鸡 and 芝麻 bring up
    // one pair.
    QCOMPARE(incompatibility::hints(gbk("鸡1只，芝麻10克"), read.pairs).size(), std::size_t{1});
}

void TestIncompatibilityHints::readPairsOfAMissingTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const incompatibility::Pairs read =
        incompatibility::readPairs(dir.filePath("xksj.edb").toStdString());
    // A missing file gives no pairs and names its fault, so the caller can tell it from a table
    // that is empty.
    QVERIFY(read.pairs.empty());
    QCOMPARE(int(read.problem.fault), int(store::Fault::Missing));
}

QTEST_GUILESS_MAIN(TestIncompatibilityHints)

#include "TestIncompatibilityHints.moc"
