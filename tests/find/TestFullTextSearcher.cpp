#include "FullTextSearcher.h"
#include "StoreFixture.h"
#include "Text.h"

#include <QTemporaryDir>
#include <QTest>
#include <fstream>

namespace {

std::string gbk(const char* utf8)
{
    return text::utf8ToGbk(utf8);
}

std::vector<fixture::Record> generated(int count)
{
    std::vector<fixture::Record> records;
    for (int i = 1; i <= count; ++i)
        records.push_back(fixture::generatedEntry(i));
    return records;
}

// What a searcher delivers, received on the test's thread as a window
// receives it.
struct Delivered : QObject
{
    explicit Delivered(FullTextSearcher& searcher)
    {
        connect(&searcher, &FullTextSearcher::found, this,
                [this](const FullTextSearcher::Found& found) { answers.push_back(found); });
        connect(&searcher, &FullTextSearcher::preparing, this,
                [this](const QString& alias, int done, int total) {
                    progress << QStringLiteral("%1 %2/%3").arg(alias).arg(done).arg(total);
                });
    }
    // The answers so far as "request:total".
    QStringList requests() const
    {
        QStringList seen;
        for (const FullTextSearcher::Found& found : answers)
            seen << QStringLiteral("%1:%2").arg(found.request).arg(found.total);
        return seen;
    }
    // Waits for the next answer and takes it.
    bool next(FullTextSearcher::Found& found)
    {
        if (!QTest::qWaitFor([this] { return !answers.empty(); }, 10000))
            return false;
        found = answers.front();
        answers.erase(answers.begin());
        return true;
    }

    std::vector<FullTextSearcher::Found> answers;
    QStringList progress; // "alias done/total"
};

} // namespace

class TestFullTextSearcher final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyTheNewestRequestIsAnswered();
    void buildsOnceAndAgainWhenTheFileChanges();
    void anUnreadableCatalogueIsNamedAndTheRestSearched();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;
};

void TestFullTextSearcher::init()
{
    m_oldDir = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir::setCurrent(m_dir->path());
}

void TestFullTextSearcher::cleanup()
{
    QDir::setCurrent(m_oldDir);
    m_dir.reset();
}

void TestFullTextSearcher::onlyTheNewestRequestIsAnswered()
{
    // Big enough that its first search is still making the texts ready when
    // the next keystrokes come.
    QVERIFY(fixture::makeCatalogue("data", generated(40000)));
    FullTextSearcher searcher;
    Delivered delivered(searcher);
    searcher.search(gbk("山药"), {"data"});
    QVERIFY(QTest::qWaitFor([&] { return !delivered.progress.isEmpty(); })); // under way
    // Two keystrokes close together: the first is never searched.
    searcher.search(gbk("编号3999"), {"data"});
    const int last = searcher.search(gbk("编号39999"), {"data"});
    QTRY_VERIFY_WITH_TIMEOUT(!delivered.answers.empty(), 10000);
    QTest::qWait(50); // nothing older follows
    QCOMPARE(delivered.requests(), QStringList{QStringLiteral("%1:1").arg(last)});
    QCOMPARE(delivered.answers[0].rows.size(), 1u);
    QCOMPARE(delivered.answers[0].rows[0].entry.record, 39999);
}

void TestFullTextSearcher::buildsOnceAndAgainWhenTheFileChanges()
{
    QVERIFY(fixture::makeCatalogue("data", generated(3000)));
    FullTextSearcher searcher;
    Delivered delivered(searcher);
    FullTextSearcher::Found answer;

    // The first search makes the texts ready and says how far it has got.
    searcher.search(gbk("编号"), {"data"});
    QVERIFY(delivered.next(answer));
    QVERIFY(!delivered.progress.isEmpty());
    QCOMPARE(delivered.progress.last(), "data 3000/3000");
    QCOMPARE(answer.total, 3000);
    QCOMPARE(int(answer.rows.size()), FullTextSearcher::shownLimit);
    QCOMPARE(answer.rows.back().entry.record, FullTextSearcher::shownLimit);

    // The next uses them as they are.
    delivered.progress.clear();
    searcher.search(gbk("编号2999"), {"data"});
    QVERIFY(delivered.next(answer));
    QCOMPARE(delivered.progress, QStringList());
    QCOMPARE(answer.total, 1);

    // Another program changes the file: the next search reads it again.
    RecordStore other;
    QVERIFY(other.open("data"));
    QVERIFY(other.append({gbk("新类"), gbk("新方"), gbk("编号2999之二"), "", "", ""}));
    other.closeAll();
    searcher.search(gbk("编号2999"), {"data"});
    QVERIFY(delivered.next(answer));
    QVERIFY(!delivered.progress.isEmpty());
    QCOMPARE(answer.total, 2);
    QCOMPARE(answer.rows.back().entry.record, 3001);
}

void TestFullTextSearcher::anUnreadableCatalogueIsNamedAndTheRestSearched()
{
    QVERIFY(fixture::makeCatalogue("data", generated(10)));
    QVERIFY(fixture::makeCatalogue("slys", generated(5)));
    std::ofstream("swsj.edb") << "not a catalogue";
    FullTextSearcher searcher;
    Delivered delivered(searcher);
    searcher.search(gbk("山药"), {"data", "swsj", "slys", "wdsj"});
    FullTextSearcher::Found found;
    QVERIFY(delivered.next(found));
    QCOMPARE(found.total, 15);
    QCOMPARE(found.rows.front().source, 0);
    QCOMPARE(found.rows.back().source, 2);
    QCOMPARE(found.problems.size(), 4u);
    QVERIFY(found.problems[0].isEmpty());
    QVERIFY2(found.problems[1].startsWith("swsj.edb："), qPrintable(found.problems[1]));
    QVERIFY(found.problems[2].isEmpty());
    QVERIFY2(found.problems[3].startsWith("wdsj.edb："), qPrintable(found.problems[3]));
}

QTEST_GUILESS_MAIN(TestFullTextSearcher)
#include "TestFullTextSearcher.moc"
