/*
 * Builds full-text indexes over small catalogues written to temporary folders and checks what
 * searches, stamps and snippets give back. Most tests follow one path: records are turned into
 * GBK, written as data.edb in the current folder, read into a FullTextIndex, searched with a
 * parsed query, and the result is flattened into Qt lists that can be compared. The current folder
 * is shared state: init() moves into a fresh one before each test row and cleanup() moves back and
 * deletes it. The matching table instead shares one index, which initTestCase() builds once.
 */
#include "FileStamp.h"
#include "FullTextIndex.h"
#include "FullTextQuery.h"
#include "FullTextSearch.h"
#include "CatalogueHandle.h"
#include "Snippet.h"
#include "StoreFixture.h"
#include "Text.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using Records = std::vector<fixture::Record>;
// Per field with hits: the field and its spans as (start, length) pairs.
using Hits = QList<QPair<int, QList<QPair<int, int>>>>;

// Lets a Records value travel through a QTest data column, as the rows of spans_data() need.
Q_DECLARE_METATYPE(Records)

namespace {

std::string gbk(const char* utf8)
{
    return text::utf8ToGbk(utf8);
}

// The order of the arguments is the order of the stored fields, so category is field 1, name 2,
// ingredients 3, making 4, taking 5 and effect 6. Expected hits name fields by these numbers.
fixture::Record entry(const char* category, const char* name, const char* ingredients,
                      const char* making = "", const char* taking = "", const char* effect = "")
{
    return {gbk(category), gbk(name), gbk(ingredients), gbk(making), gbk(taking), gbk(effect)};
}

// A catalogue where each query of the matching table finds what it should
// and nothing else.
Records smallCatalogue()
{
    // A record's number is its place in this list, counted from 1: 山药粥 is 1 and 绿豆汤 is 5. The
    // matching table and the tests that search for "cs" expect these numbers, so a new entry
    // belongs at the end, and must not match the existing queries.
    return {
        entry("粥类", "山药粥", "山药30克，小米50克", "煮粥", "早晚服", "健脾和胃"),
        entry("汤类", "長壽湯", "雞蛋2個，紅糖適量", "煮", "", "补血"),
        entry("茶饮", "薄荷茶", "薄荷10克", "泡茶", "代茶饮", "清热 Vitamin C"),
        entry("菜肴", "长寿面", "面条100克", "煮面", "", "延年"),
        entry("汤类", "绿豆汤", "绿豆", "", "", "解暑"),
    };
}

QList<int> recordsOf(const fulltext::Result& result)
{
    QList<int> records;
    for (const fulltext::Entry& entry : result.entries)
        records.append(entry.record);
    return records;
}

// Keeps the order of fields and spans as the search returned it, so a comparison with the expected
// Hits checks the order as well as the positions.
Hits hitsOf(const fulltext::Entry& entry)
{
    Hits hits;
    for (const fulltext::FieldHits& field : entry.fields) {
        QList<QPair<int, int>> spans;
        for (const fulltext::Span& span : field.spans)
            spans.append({span.start, span.length});
        hits.append({field.field, spans});
    }
    return hits;
}

// Opens alias.edb relative to the current folder and passes on only the index, which is null if
// the build failed. Callers therefore check the pointer first; tests that need the problem or the
// stopped flag call FullTextIndex::build() themselves.
std::shared_ptr<const FullTextIndex> buildIndex(const std::string& alias)
{
    const FullTextIndex::Built built = FullTextIndex::build(alias + ".edb");
    return built.index;
}

} // namespace

// QTest calls each private slot as a test, feeding it the rows of the slot with the same name and
// _data at the end, if there is one.
class TestFullTextSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void matching_data();
    void matching();
    void spans_data();
    void spans();
    void hitsAtEveryPlace_data();
    void hitsAtEveryPlace();
    void limitAndTotal();
    void stopFlag();
    void buildGivesUpSoonAfterStop();
    void buildRefuses_data();
    void buildRefuses();
    void olderFormat();
    void stamp();
    void memory();
    void snippets_data();
    void snippets();

private:
    // Owned here: created in init() and deleted in cleanup(), so it is null between tests.
    QTemporaryDir* m_dir = nullptr;
    QString m_previousDir;
    // The index of smallCatalogue(), which the matching table searches.
    std::shared_ptr<const FullTextIndex> m_small;
};

void TestFullTextSearch::initTestCase()
{
    // Deleted with its contents when this function returns, so the matching tests search m_small
    // after its catalogue file is gone.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const bool made = fixture::makeCatalogue("data", smallCatalogue());
    m_small = buildIndex("data");
    // Moves back before the two checks, because a failed QVERIFY returns at once and would leave
    // the process in a folder that is being deleted.
    QDir::setCurrent(previous);
    QVERIFY(made);
    QVERIFY(m_small);
}

// QTest runs this before each data row as well, so every row can write its own data.edb without
// meeting the one of the row before.
void TestFullTextSearch::init()
{
    m_previousDir = QDir::currentPath();
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
}

void TestFullTextSearch::cleanup()
{
    // The folder is left before it is deleted, so the process never stands in a removed folder,
    // and the next init() records a folder that exists.
    QDir::setCurrent(m_previousDir);
    delete m_dir;
    m_dir = nullptr;
}

void TestFullTextSearch::matching_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("records");

    // Each row holds its name, the query and the expected record numbers in ascending order. "cs"
    // gives 2 and 4, because 長壽湯 and 长寿面 both begin with characters read chang and shou. "shanyz"
    // mixes a full syllable with initials: shan, y, z for 山药粥. "xiaomi" gives nothing although
    // record 1 has 小米, since that stands in the ingredients, where pinyin isn't tried.
    const QList<std::tuple<const char*, const char*, QList<int>>> rows = {
        {"simplified characters", "山药", {1}},
        {"traditional query", "山藥", {1}},
        {"traditional text", "长寿", {2, 4}},
        {"pinyin of a name", "shanyao", {1}},
        {"pinyin of a traditional name", "changshoutang", {2}},
        {"initials", "bhc", {3}},
        {"initials and a syllable", "shanyz", {1}},
        {"initials of two names", "cs", {2, 4}},
        {"polyphone, one reading", "zhangshou", {2, 4}},
        {"polyphone of 薄", "baohe", {3}},
        {"pinyin of a category", "tanglei", {2, 5}},
        {"ü typed v", "lvdou", {5}},
        {"ü typed u", "ludou", {5}},
        {"letters and characters", "绿dou", {5}},
        {"a hit only in a memo text", "健脾", {1}},
        {"traditional memo against a simplified query", "红糖", {2}},
        {"pinyin must not match a memo text", "xiaomi", {}},
        {"initials must not match a memo text", "jp", {}},
        {"two words in one field", "鸡蛋 红糖", {2}},
        {"two words across fields", "山药 健脾", {1}},
        {"words separated by a full-width space", "山药　健脾", {1}},
        {"pinyin and characters across fields", "bohe 清热", {3}},
        {"words of different entries", "山药 补血", {}},
        {"letter case and words in a memo", "VITAMIN c", {3}},
        {"full-width letters", "ｖｉｔａｍｉｎ", {3}},
        {"no hit", "没有", {}},
        {"only spaces", "   ", {}},
        {"nothing", "", {}},
    };
    for (const auto& [name, query, records] : rows)
        QTest::newRow(name) << QString::fromUtf8(query) << records;
}

void TestFullTextSearch::matching()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, records);

    const FullTextQuery parsed(text::fromQString(query));
    // A query of spaces only must count as empty just like "", and both rows expect no records
    // rather than the whole catalogue.
    QCOMPARE(parsed.isEmpty(), query.trimmed().isEmpty());
    // The limit of 100 is far above the five records, so no entry is cut off and the total must
    // equal the number of entries.
    const fulltext::Result result = fulltext::search(*m_small, parsed, 100);
    QVERIFY(!result.stopped);
    QCOMPARE(recordsOf(result), records);
    QCOMPARE(result.total, records.size());
    // Every entry found has a hit somewhere.
    for (const fulltext::Entry& entry : result.entries)
        QVERIFY(!entry.fields.empty());
}

void TestFullTextSearch::spans_data()
{
    QTest::addColumn<Records>("records");
    QTest::addColumn<QString>("query");
    QTest::addColumn<Hits>("hits");

    // Spans count characters, not bytes or UTF-16 units. 𠀀 is 0, CR is 1, LF is 2, so 山药 starts at
    // 3 with length 2. Counted in UTF-16 units it would start at 4.
    QTest::newRow("after CR LF and a character outside GBK")
        << Records{entry("粥类", "粥", "𠀀\r\n山药30克")} << "山药" << Hits{{3, {{3, 2}}}};
    // Seven letters are typed, but the span covers the two characters they read: start 1, length
    // 2.
    QTest::newRow("pinyin after a character outside GBK")
        << Records{entry("粥类", "𠀀山药", "")} << "shanyao" << Hits{{2, {{1, 2}}}};
    QTest::newRow("initials cover the characters they read")
        << Records{entry("粥类", "怀山药粥", "")} << "sy" << Hits{{2, {{1, 2}}}};
    // The space lies within the span, so 山, space and 药 give length 3 for two initials.
    QTest::newRow("a space passed over inside a name")
        << Records{entry("粥类", "山 药", "")} << "sy" << Hits{{2, {{0, 3}}}};
    // The ingredients hold the same text with the same space but yield no hit: a space is passed
    // over in a name, not in a memo text.
    QTest::newRow("characters across a space inside a name")
        << Records{entry("粥类", "山 药", "山 药")} << "山药" << Hits{{2, {{0, 3}}}};
    // Separators count too: 、 is character 2 and the line feed is character 5, which puts the
    // second and third hit at 3 and 6.
    QTest::newRow("every occurrence")
        << Records{entry("粥类", "红枣粥", "红枣、红枣\n红枣")} << "红枣"
        << Hits{{2, {{0, 2}}}, {3, {{0, 2}, {3, 2}, {6, 2}}}};
    // The two spans share 药 at position 1 and are reported apart, not merged into one of length 3.
    QTest::newRow("words that overlap")
        << Records{entry("粥类", "山药粥", "")} << "山药 药粥" << Hits{{2, {{0, 2}, {1, 2}}}};
    // Spans within a field go by position, not by the order of the words: 汤 is typed first, yet in
    // 鸡汤 the hit of 鸡 at 0 comes before that of 汤 at 1. Field 4 is empty and has no item in the
    // list.
    QTest::newRow("fields in order, only those with hits")
        << Records{entry("汤类", "鸡汤", "鸡肉", "", "喝汤", "")} << "汤 鸡"
        << Hits{{1, {{0, 1}}}, {2, {{0, 1}, {1, 1}}}, {3, {{0, 1}}}, {5, {{1, 1}}}};
    // Folding traditional and full-width characters must not shift positions: 加 is 0, ＶＩＴ is 1 to
    // 3, 與 is 4 and 雞蛋 starts at 5.
    QTest::newRow("traditional and full width in a memo")
        << Records{entry("汤类", "汤", "加ＶＩＴ與雞蛋")} << "vit 鸡蛋"
        << Hits{{3, {{1, 3}, {5, 2}}}};
    // Only the typed letters at 3 are a hit; 山药 at 0 would be a second one if pinyin were tried on
    // memo texts.
    QTest::newRow("pinyin is not looked for in a memo")
        << Records{entry("汤类", "汤", "山药 shanyao")} << "shanyao" << Hits{{3, {{3, 7}}}};
}

void TestFullTextSearch::spans()
{
    QFETCH(Records, records);
    QFETCH(QString, query);
    QFETCH(Hits, hits);

    QVERIFY(fixture::makeCatalogue("data", records));
    const auto index = buildIndex("data");
    QVERIFY(index);
    const fulltext::Result result =
        fulltext::search(*index, FullTextQuery(text::fromQString(query)), 10);
    // Every row has exactly one record, so front() is the entry whose hits the row describes.
    QCOMPARE(result.entries.size(), std::size_t{1});
    QCOMPARE(hitsOf(result.entries.front()), hits);
}

void TestFullTextSearch::hitsAtEveryPlace_data()
{
    QTest::addColumn<QString>("word");

    QTest::newRow("two characters") << "山药";
    QTest::newRow("one character") << "药";
    QTest::newRow("two letters") << "ab";
    QTest::newRow("one letter") << "b";
    QTest::newRow("a character of two bytes in UTF-8") << "é";
}

void TestFullTextSearch::hitsAtEveryPlace()
{
    QFETCH(QString, word);

    // Record k holds the word after k characters, so that, however the texts
    // are scanned, some hit straddles each boundary the scan steps over, and
    // the last one ends the last text.
    constexpr int places = 40;
    Records records;
    for (int k = 0; k < places; ++k) {
        // All memos have the same length, k fillers before the word and 39 - k after it. Neither
        // filler may occur in a word of the table, or a record would have more than the one hit
        // expected at k. For k = 39 nothing follows the word.
        const QString memo = QString(k, QChar(0x4E00)) + word + QString(places - 1 - k, QChar('x'));
        records.push_back({gbk("汤类"), gbk("汤"), text::fromQString(memo), "", "", ""});
    }
    QVERIFY(fixture::makeCatalogue("data", records));
    const auto index = buildIndex("data");
    QVERIFY(index);
    // The limit equals the number of records, so every entry is returned and entry k can be taken
    // by its index.
    const fulltext::Result result =
        fulltext::search(*index, FullTextQuery(text::fromQString(word)), places);
    QCOMPARE(result.total, places);
    for (int k = 0; k < places; ++k)
        QCOMPARE(hitsOf(result.entries[std::size_t(k)]), (Hits{{3, {{k, int(word.size())}}}}));
}

void TestFullTextSearch::limitAndTotal()
{
    Records records;
    // The even numbers hold 山药, which makes 25 matches among 50 records: 2, 4 and so on up to 50.
    for (int i = 1; i <= 50; ++i)
        records.push_back(entry("汤类", "汤", i % 2 == 0 ? "山药" : "小米"));
    QVERIFY(fixture::makeCatalogue("data", records));
    const auto index = buildIndex("data");
    QVERIFY(index);
    const FullTextQuery query(gbk("山药"));

    // The limit cuts the entries, not the count: the first five matches come back while the total
    // stays 25.
    fulltext::Result result = fulltext::search(*index, query, 5);
    QCOMPARE(result.total, 25);
    QCOMPARE(recordsOf(result), (QList<int>{2, 4, 6, 8, 10}));
    // A limit of 0 returns no entries but still counts the matches.
    result = fulltext::search(*index, query, 0);
    QCOMPARE(result.total, 25);
    QVERIFY(result.entries.empty());
    result = fulltext::search(*index, query, 100);
    QCOMPARE(result.entries.size(), std::size_t{25});
    QCOMPARE(result.entries.back().record, 50);
}

void TestFullTextSearch::stopFlag()
{
    QVERIFY(fixture::makeCatalogue("data", smallCatalogue()));
    // Set before the build begins, so the build has to notice the flag without any progress having
    // been made.
    std::atomic<bool> stop = true;
    const FullTextIndex::Built stopped = FullTextIndex::build("data.edb", &stop);
    QVERIFY(stopped.stopped);
    QVERIFY(!stopped.index);

    // buildIndex() passes no stop flag, so this build runs to its end although stop is still true.
    const auto index = buildIndex("data");
    QVERIFY(index);
    const fulltext::Result result = fulltext::search(*index, FullTextQuery(gbk("山药")), 10, &stop);
    QVERIFY(result.stopped);
    QVERIFY(result.entries.empty());
    // The same index answers once the flag is cleared, so a stopped search leaves nothing behind
    // in it.
    stop = false;
    QCOMPARE(fulltext::search(*index, FullTextQuery(gbk("山药")), 10, &stop).total, 1);
}

void TestFullTextSearch::buildGivesUpSoonAfterStop()
{
    Records records;
    for (int i = 1; i <= 5000; ++i)
        records.push_back(fixture::generatedEntry(i));
    QVERIFY(fixture::makeCatalogue("data", records));
    std::atomic<bool> stop = false;
    QList<int> reported;
    const FullTextIndex::Built built =
        FullTextIndex::build("data.edb", &stop, [&](int done, int total) {
            // A failed QCOMPARE returns only from this lambda; the failure is recorded and the
            // build goes on.
            QCOMPARE(total, 5000);
            reported.append(done);
            // Sets the flag from within the build, between two of its steps, without needing a
            // second thread.
            stop = true;
        });
    QVERIFY(built.stopped);
    QVERIFY(!built.index);
    // The first report set the flag; the build gave up before the next one.
    QCOMPARE(reported.size(), 1);

    QList<int> all;
    const FullTextIndex::Built whole =
        FullTextIndex::build("data.edb", nullptr, [&](int done, int) { all.append(done); });
    QVERIFY(whole.index);
    QCOMPARE(whole.index->recordCount(), 5000);
    // 5000 records give five reports, the last of them at the full count. A change to how often
    // the build reports changes this number.
    QCOMPARE(all.size(), 5);
    QCOMPARE(all.back(), 5000);
}

void TestFullTextSearch::buildRefuses_data()
{
    // "none" leaves the folder empty, "text" writes a file that is no database, and anything else
    // is SQL run on a good catalogue. The expected record and field are 0 when the fault concerns
    // the file as a whole.
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("field");

    QTest::newRow("missing") << QByteArray("none") << int(store::Fault::Missing) << 0 << 0;
    QTest::newRow("not a database") << QByteArray("text") << int(store::Fault::Foreign) << 0 << 0;
    QTest::newRow("a foreign database")
        << QByteArray("PRAGMA application_id = 1") << int(store::Fault::Foreign) << 0 << 0;
    // The ingredients of record 2 become the number 5, so the problem has to name record 2 and
    // field 3.
    QTest::newRow("a value that is not text")
        << QByteArray("UPDATE records SET f3 = 5 WHERE pos = record(2)")
        << int(store::Fault::NotText) << 2 << 3;
}

void TestFullTextSearch::buildRefuses()
{
    QFETCH(QByteArray, setup);
    QFETCH(int, fault);
    QFETCH(int, record);
    QFETCH(int, field);

    if (setup == "text") {
        // The file object ends with this block, which writes out its buffer and closes it before
        // the build reads the file.
        QFile file("data.edb");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (setup != "none") {
        QVERIFY(fixture::makeCatalogue("data", smallCatalogue()));
        QVERIFY(fixture::rawExec("data.edb", setup.constData()));
    }
    const FullTextIndex::Built built = FullTextIndex::build("data.edb");
    QVERIFY(!built.index);
    // A refusal is told apart from a stop: stopped stays false and the reason is in problem.
    QVERIFY(!built.stopped);
    QCOMPARE(int(built.problem.fault), fault);
    QCOMPARE(built.problem.record, record);
    QCOMPARE(built.problem.field, field);
}

void TestFullTextSearch::olderFormat()
{
    Records records = smallCatalogue();
    QVERIFY(fixture::makeCatalogue("data", records));
    QVERIFY(fixture::makeOlderFormat("data.edb"));
    // Taken after the change to the older format, so the comparison at the end shows only what
    // building and searching did to the file.
    const QByteArray before = fixture::fileBytes("data.edb");
    const auto index = buildIndex("data");
    QVERIFY(index);
    QCOMPARE(index->recordCount(), 5);
    QCOMPARE(recordsOf(fulltext::search(*index, FullTextQuery(gbk("cs")), 10)), (QList<int>{2, 4}));
    // Read as it is: not brought up to date.
    QCOMPARE(fixture::fileBytes("data.edb"), before);
}

void TestFullTextSearch::stamp()
{
    // With no file there yet, the stamp is invalid instead of equal to some real one.
    QVERIFY(!FileStamp::of("data.edb").isValid());
    QVERIFY(fixture::makeCatalogue("data", smallCatalogue()));
    const FileStamp made = FileStamp::of("data.edb");
    QVERIFY(made.isValid());
    const auto index = buildIndex("data");
    QVERIFY(index);
    // The index keeps the stamp of the file it was built from; comparing it with a new stamp shows
    // whether the index is out of date.
    QVERIFY(index->stamp() == made);

    CatalogueHandle store;
    QVERIFY(store.open("data"));
    // Walks over all records to show that reading leaves the stamp alone. Every entry of
    // smallCatalogue() has ingredients, so field 3 is never empty.
    for (store.first(); !store.isAfterLast(); store.skip())
        QVERIFY(!store.readField(3).empty());
    QVERIFY2(FileStamp::of("data.edb") == made, "reading is no commit");

    // A text of the same length: only the change counter may tell.
    store.goTo(1);
    // Fields count from 1 and the vector from 0, so field 6, the effect, is values[5]. The other
    // five are written back as they were read.
    std::vector<std::string> values(6);
    for (int n = 1; n <= 6; ++n)
        values[n - 1] = store.readField(n);
    values[5] = gbk("健脾养胃");
    QVERIFY(store.modify(values));
    const FileStamp changed = FileStamp::of("data.edb");
    QVERIFY(changed.isValid());
    QVERIFY(!(changed == made));
    // One modify() has to be exactly one commit: the counter goes up by 1, not more.
    QCOMPARE(changed.changeCounter(), made.changeCounter() + 1);
    QVERIFY(!(index->stamp() == changed));
    // The old index keeps its old stamp; only a new build takes on that of the changed file.
    QVERIFY(buildIndex("data")->stamp() == changed);
}

void TestFullTextSearch::memory()
{
    Records records;
    std::size_t textBytes = 0;
    for (int i = 1; i <= 3000; ++i) {
        records.push_back(fixture::generatedEntry(i));
        // Adds up all six fields in their stored encoding, which is the figure textBytes() has to
        // match exactly.
        for (const std::string& value : records.back())
            textBytes += value.size();
    }
    QVERIFY(fixture::makeCatalogue("data", records));
    const auto index = buildIndex("data");
    QVERIFY(index);
    QCOMPARE(index->textBytes(), textBytes);
    // The index as a whole may take at most twice the size of its text. The message gives both
    // sizes, so a failure shows by how much it was missed.
    QVERIFY2(
        index->bytes() <= 2 * textBytes,
        qPrintable(
            QStringLiteral("%1 bytes for %2 bytes of text").arg(index->bytes()).arg(textBytes)));
}

void TestFullTextSearch::snippets_data()
{
    QTest::addColumn<QString>("text");
    // Start, length and context count characters of the text; snippetStart counts characters of
    // the snippet, with a leading ellipsis included.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("snippet");
    QTest::addColumn<int>("snippetStart");

    QTest::newRow("whole text") << "山药小米粥" << 0 << 2 << 12 << "山药小米粥" << 0;
    // Three characters of context are kept on each side. The ellipsis and 三四五 stand before the
    // hit, so it moves from 5 to 1 + 3 = 4.
    QTest::newRow("cut on both sides")
        << "一二三四五山药六七八九十" << 5 << 2 << 3 << "…三四五山药六七八…" << 4;
    // CR LF becomes a single space, so the hit moves from 3 to 2.
    QTest::newRow("line breaks as spaces") << "煮\r\n山药\n粥" << 3 << 2 << 12 << "煮 山药 粥" << 2;
    // The ellipsis and one 𠀀 come before the hit, giving 2. Nothing follows 山药, so there is no
    // ellipsis at the end.
    QTest::newRow("a character outside the BMP counts once")
        << "𠀀𠀀山药" << 2 << 2 << 1 << "…𠀀山药" << 2;
    QTest::newRow("at the end") << "粥山药" << 1 << 2 << 12 << "粥山药" << 1;
}

void TestFullTextSearch::snippets()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(int, context);
    QFETCH(QString, snippet);
    QFETCH(int, snippetStart);

    const fulltext::Snippet made = fulltext::snippet(text, {start, length}, context);
    QCOMPARE(made.text, snippet);
    QCOMPARE(made.span.start, snippetStart);
    QCOMPARE(made.span.length, length);
    // The span picks out the same characters in the snippet as in the text.
    const fulltext::Span inText = fulltext::utf16Span(text, {start, length});
    // QString::mid() counts UTF-16 units, so both spans are converted first. In 𠀀𠀀山药 character 2
    // is unit 4, in …𠀀山药 it is unit 3, and both pick out 山药.
    const fulltext::Span inSnippet = fulltext::utf16Span(made.text, made.span);
    QCOMPARE(made.text.mid(inSnippet.start, inSnippet.length),
             text.mid(inText.start, inText.length));
}

QTEST_GUILESS_MAIN(TestFullTextSearch)

#include "TestFullTextSearch.moc"
