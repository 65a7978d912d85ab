#include "FullTextSearcher.h"
#include "StoreFixture.h"
#include "Text.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fstream>
#include <memory>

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

// Stops the searcher's thread at the first progress report of a build until
// the test lets it go, so that what the test does meanwhile certainly comes
// while that build runs. It lets go at the latest when it ends, so that after
// a failed check the searcher's end does not wait for ever on its thread.
class HeldBuild
{
public:
    explicit HeldBuild(FullTextSearcher& searcher) : m_gate(std::make_shared<Gate>())
    {
        // The gate is shared with the connection, which the searcher's thread
        // may still use after this hold has ended.
        QObject::connect(
            &searcher, &FullTextSearcher::preparing, &searcher, [gate = m_gate] { gate->stop(); },
            Qt::DirectConnection);
    }
    ~HeldBuild() { letGo(); }
    HeldBuild(const HeldBuild&) = delete;
    HeldBuild& operator=(const HeldBuild&) = delete;

    // Waits until the build stands still at the gate.
    bool reached() { return m_gate->reached.tryAcquire(1, 10000); }
    void letGo() { m_gate->open.release(); }

private:
    struct Gate
    {
        void stop()
        {
            if (stopped.exchange(true))
                return;
            reached.release();
            open.acquire();
        }
        std::atomic<bool> stopped{false};
        QSemaphore reached;
        QSemaphore open;
    };
    std::shared_ptr<Gate> m_gate;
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
    QVERIFY(fixture::makeCatalogue("data", generated(3000)));
    FullTextSearcher searcher;
    Delivered delivered(searcher);
    HeldBuild held(searcher);
    searcher.search(gbk("山药"), {"data"});
    QVERIFY(held.reached()); // the first search is making the texts ready
    // Two keystrokes close together: the first is never searched.
    searcher.search(gbk("编号299"), {"data"});
    const int last = searcher.search(gbk("编号2999"), {"data"});
    held.letGo();
    // Answers come in the order they were made, so none older can follow.
    QTRY_VERIFY_WITH_TIMEOUT(!delivered.answers.empty() && delivered.answers.back().request == last,
                             10000);
    QCOMPARE(delivered.requests(), QStringList{QStringLiteral("%1:1").arg(last)});
    QCOMPARE(delivered.answers[0].rows.size(), 1u);
    QCOMPARE(delivered.answers[0].rows[0].entry.record, 2999);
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
    CatalogueHandle other;
    QVERIFY(other.open("data"));
    QVERIFY(other.append({gbk("新类"), gbk("新方"), gbk("编号2999之二"), "", "", ""}));
    other.close();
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
