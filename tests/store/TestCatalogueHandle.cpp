/*
 * Tests CatalogueHandle, which reads and writes a catalogue of numbered records kept in an SQLite
 * file, along with HandleRegistry and the sqlite wrappers. Before each test, init makes a new
 * temporary folder, moves into it and writes five.edb, so the tests use relative names and may
 * damage files freely. Many tests act on one handle and then read the file through another, to
 * show that the open handle and the file agree. Tests of refused or undone actions compare the
 * file's bytes before and after. Raw SQL plants damage that the handle itself is not asked to
 * write.
 */
#include "CatalogueHandle.h"
#include "Catalogues.h"
#include "ChildProcess.h"
#include "HandleRegistry.h"
#include "Sqlite.h"
#include "StoreFixture.h"
#include "Text.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <cstdio>

using fixture::Record;

namespace {

// Categories in runs (A A, B, C C) and a different name in each record, so a name alone tells
// which record was reached. Only the first record has a memo.
const std::vector<Record> fiveEntries = {
    {"A", "a1", "x", "", "", ""}, {"A", "a2", "", "", "", ""}, {"B", "b1", "", "", "", ""},
    {"C", "c1", "", "", "", ""},  {"C", "c2", "", "", "", ""},
};

// Gives one line such as "Aa1,Aa2,Bb1,Cc1,Cc2" that can be compared at a glance. readAll moves the
// handle, so its position is not kept.
std::string names(CatalogueHandle& store)
{
    std::string all;
    for (const Record& record : fixture::readAll(store))
        all += (all.empty() ? "" : ",") + record[0] + record[1];
    return all;
}

// The fields 1 and 2 of every record, as the tree reads them.
std::vector<Record> categoriesAndNames(CatalogueHandle& store)
{
    std::vector<Record> all;
    // The values arrive as views into bytes that the store owns, so they are copied into strings.
    // Returning true goes on to the next record.
    store.scanFields(2, [&](int, const std::string_view* values) {
        all.push_back({std::string(values[0]), std::string(values[1])});
        return true;
    });
    return all;
}

// Reads the format number kept in the SQLite header: the tests expect 1 for the older format and 2
// for the current one. -1 means that the file did not open or gave no row.
int userVersion(const char* path)
{
    sqlite::Connection db;
    if (!db.open(path, false))
        return -1;
    sqlite::Statement version(db.handle(), "PRAGMA user_version");
    return version.step() == SQLITE_ROW ? static_cast<int>(version.columnInt(0)) : -1;
}

// Writing no bytes counts as success and still creates the file, which the row "empty file" of
// refusesBadFiles needs.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Lets store::Fault be a column type in the data tables below. The macro has to stand outside any
// namespace and before the type's first use there.
Q_DECLARE_METATYPE(store::Fault)

class TestCatalogueHandle : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void navigation_data();
    void navigation();
    void writes_data();
    void writes();
    void findFailureKeepsPosition();
    void byteLengths_data();
    void byteLengths();
    void nothingOpen();
    void handlesKeepTheirOwnPositions();
    void knowsWhenItsFileChanged_data();
    void knowsWhenItsFileChanged();
    void writeBetweenReadAndTakeIsAChange();
    void registryReopensWhereEachStood_data();
    void registryReopensWhereEachStood();
    void registryKeepsToItsMembers();
    void createNeverOverwrites();
    void layoutsNameTheirFieldsInGbk();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesPathsOutsideTheWorkingDirectory();
    void refusesOlderFilesNotNumberedOneToN_data();
    void refusesOlderFilesNotNumberedOneToN();
    void upgradesOlderFiles();
    void readingToldToStopGivesUp_data();
    void readingToldToStopGivesUp();
    void refusesDamagedOrder_data();
    void refusesDamagedOrder();
    void readsKeysFarApart();
    void manyInsertionsMovesAndDeletions_data();
    void manyInsertionsMovesAndDeletions();
    void writeScopeCommitsTogether();
    void writeScopeUndoneWhenLeft();
    void failedWritesChangeNothing_data();
    void failedWritesChangeNothing();
    void repeatedRewritesReadBack();
    void heldTextsStayWhileWritesGoOn();
    void categoriesFollowEveryWrite_data();
    void categoriesFollowEveryWrite();
    void damageFoundInUseIsReported();
    void failedBindRunsNothing();

private:
    // The folder of the running test. init replaces it for the next one, which deletes the
    // previous folder with all that was left in it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again for each data row, so a row never sees
// the files changed by the row before it.
void TestCatalogueHandle::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    QVERIFY(fixture::makeCatalogue("five", fiveEntries));
}

// A script of moves, then where the store stands: position, before-first,
// after-last and the name read there.
void TestCatalogueHandle::navigation_data()
{
    // With five records the positions run from 0, before the first, to 6, after the last.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("beforeFirst");
    QTest::addColumn<bool>("afterLast");
    QTest::addColumn<QString>("name");

    QTest::newRow("opened on record 1") << "" << 1 << false << false << "a1";
    QTest::newRow("last") << "last" << 5 << false << false << "c2";
    QTest::newRow("skip forward") << "first;skip 1;skip 1" << 3 << false << false << "b1";
    QTest::newRow("skip back") << "last;skip -1" << 4 << false << false << "c1";
    QTest::newRow("past the last") << "last;skip 1" << 6 << false << true << "";
    // From record 5 a skip of 3 would lead to 8, but the position stops at 6, one past the last.
    QTest::newRow("past the last is sticky") << "last;skip 3" << 6 << false << true << "";
    QTest::newRow("before the first") << "first;skip -1" << 0 << true << false << "";
    // Position 0 counts as a step of its own: one skip forward leads to record 1, not 2.
    QTest::newRow("back in from before") << "first;skip -1;skip 1" << 1 << false << false << "a1";
    QTest::newRow("goTo count + 1") << "goto 6" << 6 << false << true << "";
    QTest::newRow("goTo clamps") << "goto 99" << 6 << false << true << "";
    QTest::newRow("goTo 0") << "goto 0" << 0 << true << false << "";
    QTest::newRow("goTo then walk") << "goto 2;skip 1;skip 1" << 4 << false << false << "c1";
    QTest::newRow("find from the start") << "first;find c1" << 4 << false << false << "c1";
    // The search starts with the current record, so a match there is found without moving.
    QTest::newRow("find includes current") << "goto 3;find b1" << 3 << false << false << "b1";
    // a1 is record 1, behind the start at 3. The search fails and the handle stays on b1.
    QTest::newRow("find looks forward only") << "goto 3;find a1" << 3 << false << false << "b1";
}

void TestCatalogueHandle::navigation()
{
    QFETCH(QString, script);
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    // Empty parts are dropped, so an empty script runs no step and checks the state right after
    // opening.
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList words = step.split(' ');
        if (words[0] == "first")
            store.first();
        else if (words[0] == "last")
            store.last();
        else if (words[0] == "goto")
            store.goTo(words[1].toInt());
        else if (words[0] == "skip")
            store.skip(words[1].toInt());
        else if (words[0] == "find")
            store.find([&] { return store.readField(2) == words[1].toStdString(); });
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    // QTEST compares with the column of that name in the current row.
    QTEST(store.recordNumber(), "position");
    QTEST(store.isBeforeFirst(), "beforeFirst");
    QTEST(store.isAfterLast(), "afterLast");
    // Before the first and after the last record a field reads as empty, which is what the rows
    // for 0 and 6 expect.
    QTEST(QString::fromStdString(std::string(store.readField(2))), "name");
}

// A script of writes, then every record's category and name and the count.
void TestCatalogueHandle::writes_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("contents");

    QTest::newRow("append") << "append D d1" << "Aa1,Aa2,Bb1,Cc1,Cc2,Dd1";
    // A blank record adds an empty category and name, so only the comma before it shows.
    QTest::newRow("append blank") << "blank" << "Aa1,Aa2,Bb1,Cc1,Cc2,";
    // modify takes as many values as the script gives, from field 1 on, and leaves the other
    // fields alone. The digit in the step's name is only for the reader.
    QTest::newRow("modify one field") << "goto 2;modify1 Z" << "Aa1,Za2,Bb1,Cc1,Cc2";
    QTest::newRow("modify two fields") << "goto 5;modify2 Z z" << "Aa1,Aa2,Bb1,Cc1,Zz";
    // Position 6 holds no record, so nothing may be written. The script does not check modify's
    // result, which lets this row reach the comparison.
    QTest::newRow("modify outside records") << "goto 6;modify2 Z z" << "Aa1,Aa2,Bb1,Cc1,Cc2";
    QTest::newRow("remove then pack") << "goto 3;remove;pack" << "Aa1,Aa2,Cc1,Cc2";
    // remove only marks a record. It keeps its number and can still be read until pack takes it
    // out.
    QTest::newRow("removed stays until pack") << "goto 3;remove" << "Aa1,Aa2,Bb1,Cc1,Cc2";
    QTest::newRow("remove by category from record 1") << "first;removeCat C;pack"
                                                       << "Aa1,Aa2,Bb1";
    // Removal by condition starts at the current record: from record 2 on only a2 is marked, and
    // a1 stays although it has the same category.
    QTest::newRow("remove by category from current on") << "goto 2;removeCat A;pack"
                                                         << "Aa1,Bb1,Cc1,Cc2";
    QTest::newRow("remove first and last") << "first;remove;last;remove;pack" << "Aa2,Bb1,Cc1";
    // Removing records 2 and 4 leaves a1, b1 and c2, which pack renumbers 1 to 3, so the appended
    // record becomes number 4.
    QTest::newRow("pack keeps numbers dense") << "goto 2;remove;goto 4;remove;pack;append E e"
                                              << "Aa1,Bb1,Cc2,Ee";
    QTest::newRow("zap") << "zap" << "";
    QTest::newRow("zap then append") << "zap;append D d" << "Dd";
}

void TestCatalogueHandle::writes()
{
    QFETCH(QString, script);
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    for (const QString& step : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList words = step.split(' ');
        // The words after the command are its arguments; values[0] is the first of them.
        std::vector<std::string> values;
        for (int i = 1; i < words.size(); ++i)
            values.push_back(words[i].toStdString());
        if (words[0] == "append")
            QVERIFY(store.append(values));
        else if (words[0] == "blank")
            QVERIFY(store.appendBlank());
        else if (words[0].startsWith("modify"))
            store.modify(values);
        else if (words[0] == "goto")
            store.goTo(words[1].toInt());
        else if (words[0] == "first")
            store.first();
        else if (words[0] == "last")
            store.last();
        else if (words[0] == "remove")
            QVERIFY(store.remove());
        else if (words[0] == "removeCat")
            QVERIFY(store.remove([&] { return store.readField(1) == values[0]; }));
        else if (words[0] == "pack")
            QVERIFY(store.pack());
        else if (words[0] == "zap")
            QVERIFY(store.zap());
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QTEST(QString::fromStdString(names(store)), "contents");

    // What was written is what another opening of the file reads.
    CatalogueHandle reopened;
    QVERIFY(reopened.open("five"));
    QTEST(QString::fromStdString(names(reopened)), "contents");
}

void TestCatalogueHandle::findFailureKeepsPosition()
{
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    store.goTo(2);
    int examined = 0;
    auto nothing = [&] {
        ++examined;
        return false;
    };
    QVERIFY(!store.find(nothing));
    QCOMPARE(store.recordNumber(), 2);
    // Records 2, 3, 4 and 5 are examined, the current one included, which makes four calls.
    QCOMPARE(examined, 4);
    // A second search right after a failed one examines the same records.
    examined = 0;
    // If the failed search had left the handle at the end, this one would examine fewer records.
    // It starts at 2 again and finds c2 as the fourth.
    QVERIFY(store.find([&] {
        ++examined;
        return store.readField(2) == "c2";
    }));
    QCOMPARE(examined, 4);
    QCOMPARE(store.recordNumber(), 5);
}

void TestCatalogueHandle::byteLengths_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");

    // The limit counts bytes, not characters: U+540D takes two bytes in GBK, so ten of them fill
    // the 20 bytes of the name and one more letter is too much.
    QTest::newRow("name of 20 bytes") << "分类" << QString(10, QChar(0x540D)) << true;
    QTest::newRow("name of 21 bytes") << "分类" << QString(10, QChar(0x540D)) + "x" << false;
    // 25 characters of two bytes each reach the category's limit of 50.
    QTest::newRow("category of 50 bytes") << QString(25, QChar(0x7C7B)) << "名" << true;
    QTest::newRow("category of 51 bytes") << QString(25, QChar(0x7C7B)) + "x" << "名" << false;
    // U+20000 lies outside GBK: four bytes in GB18030, five of them fill the name.
    QTest::newRow("four-byte characters") << "分类" << QString::fromUcs4(U"\U00020000").repeated(5)
                                          << true;
    QTest::newRow("four-byte characters over") << "分类"
                                               << QString::fromUcs4(U"\U00020000").repeated(5) + "x"
                                               << false;
    QTest::newRow("empty texts") << "" << "" << true;
}

void TestCatalogueHandle::byteLengths()
{
    QFETCH(QString, category);
    QFETCH(QString, name);
    QFETCH(bool, stored);
    const Record entry = {text::fromQString(category), text::fromQString(name), "m", "", "", ""};

    CatalogueHandle store;
    QVERIFY(store.open("five"));
    // append and modify must apply the same limits, so the same entry is tried with both.
    QCOMPARE(store.append(entry), stored);
    store.goTo(3);
    QCOMPARE(store.modify(entry), stored);

    CatalogueHandle reopened;
    QVERIFY(reopened.open("five"));
    const auto records = fixture::readAll(reopened);
    // A stored append makes six records; a refused one leaves the five from init.
    QCOMPARE(records.size(), stored ? 6u : 5u);
    // A refused write writes nothing, not a shortened text.
    QCOMPARE(records[2] == entry, stored);
    if (stored) {
        QCOMPARE(records.back(), entry);
        // Decoding the stored bytes gives back the original characters, the four-byte ones
        // included.
        QCOMPARE(text::toQString(records.back()[1]), name);
    }
}

// A handle without a file ignores moves, answers 0 or empty to questions and fails every search
// and write, so a caller need not ask isOpen before each call.
void TestCatalogueHandle::nothingOpen()
{
    CatalogueHandle store;
    store.first();
    store.skip(3);
    QVERIFY(!store.isOpen());
    QCOMPARE(store.alias(), std::string());
    QCOMPARE(store.recordCount(), 0);
    QCOMPARE(store.recordNumber(), 0);
    QVERIFY(store.readField(1).empty());
    // A condition that accepts anything still finds nothing, because there is no record to try it
    // on.
    QVERIFY(!store.find([] { return true; }));
    QVERIFY(!store.append({"A", "a"}));
    QVERIFY(!store.appendBlank());
    QVERIFY(!store.modify({"A"}));
    QVERIFY(!store.remove());
    QVERIFY(!store.pack());
    QVERIFY(!store.zap());

    // Closing leaves nothing open, and lets go of the file.
    QVERIFY(store.open("five"));
    // The helper reports the catalogue files that are open at the moment, which shows whether
    // close really gives the file up.
    QCOMPARE(fixture::openCatalogueFiles(), QStringList{"five.edb"});
    store.close();
    QVERIFY(!store.isOpen());
    QCOMPARE(store.alias(), std::string());
    QCOMPARE(store.recordCount(), 0);
    QVERIFY(!store.append({"A", "a"}));
    QCOMPARE(fixture::openCatalogueFiles(), QStringList());
}

void TestCatalogueHandle::handlesKeepTheirOwnPositions()
{
    QVERIFY(fixture::makeCatalogue("other", {{"X", "x1"}, {"X", "x2"}, {"Y", "y1"}}));
    CatalogueHandle five;
    CatalogueHandle other;
    QVERIFY(five.open("five"));
    five.goTo(4);
    QVERIFY(other.open("other"));
    // A newly opened handle stands on record 1, and opening it must not move the other handle.
    QCOMPARE(other.recordNumber(), 1);
    other.last();

    QCOMPARE(five.recordNumber(), 4);
    QCOMPARE(five.readField(2), std::string_view("c1"));
    QCOMPARE(five.recordCount(), 5);
    // Changes only the category of record 4, from C to Q; the second handle on the file looks for
    // it further down.
    QVERIFY(five.modify({"Q"}));
    QCOMPARE(other.readField(2), std::string_view("y1"));
    QCOMPARE(other.recordCount(), 3);

    // Two handles on one file: each has its own position, and each reads
    // what the other wrote.
    CatalogueHandle again;
    QVERIFY(again.open("five"));
    QCOMPARE(again.recordNumber(), 1);
    again.goTo(4);
    QCOMPARE(again.readField(1), std::string_view("Q"));
    QCOMPARE(five.recordNumber(), 4);

    // Opening another file replaces the one open; a refused open keeps it.
    QVERIFY(five.open("other"));
    QCOMPARE(five.alias(), std::string("other"));
    QCOMPARE(five.recordNumber(), 1);
    QCOMPARE(five.recordCount(), 3);
    // The file does not exist. A failed open must leave the handle on the catalogue it had.
    QVERIFY(!five.open("nothing"));
    QCOMPARE(five.alias(), std::string("other"));
    // The list has one item for each open handle, not for each file: "again" holds five.edb, while
    // "five" and "other" both hold other.edb by now.
    QCOMPARE(fixture::openCatalogueFiles(), (QStringList{"five.edb", "other.edb", "other.edb"}));
}

void TestCatalogueHandle::knowsWhenItsFileChanged_data()
{
    // The first word tells who writes, the reading handle ("own") or another one, and the last
    // word tells what is done. "replaced" and "removed" act on the file itself.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("changed"); // seen by the handle that read the file

    QTest::newRow("nothing") << "" << false;
    QTest::newRow("its own write") << "own append" << false;
    QTest::newRow("its own write scope") << "own scope" << false;
    QTest::newRow("its own scope left without commit") << "own scope undone" << false;
    QTest::newRow("its own failed write") << "own failed" << false;
    QTest::newRow("another handle's write") << "other append" << true;
    QTest::newRow("another handle's write scope") << "other scope" << true;
    // The copy has the same bytes, so comparing contents would not show this change.
    QTest::newRow("the file replaced by a copy") << "replaced" << true;
    QTest::newRow("the file removed") << "removed" << true;
}

void TestCatalogueHandle::knowsWhenItsFileChanged()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);

    CatalogueHandle reader;
    CatalogueHandle writer;
    QVERIFY(reader.open("five"));
    QVERIFY(writer.open("five"));
    // Kept to show further down that the handle's own committed writes move its stamp.
    const FileStamp read = reader.stamp();
    QVERIFY(read.isValid());
    QVERIFY(!reader.hasChanged());
    // A reference, so the branches below work on whichever handle the row names without repeating
    // the code.
    CatalogueHandle& by = change.startsWith("own") ? reader : writer;

    if (change.endsWith("append")) {
        QVERIFY(by.append({"D", "d1"}));
    } else if (change.endsWith("scope")) {
        CatalogueHandle::WriteScope scope(by);
        QVERIFY(by.append({"D", "d1"}));
        by.goTo(1);
        QVERIFY(by.modify({"Z"}));
        QVERIFY(scope.commit());
    } else if (change.endsWith("undone")) {
        CatalogueHandle::WriteScope scope(by);
        // The scope is left without a commit, which undoes the append. The reader must not take
        // its own undone write for a change.
        QVERIFY(by.append({"D", "d1"}));
    } else if (change.endsWith("failed")) {
        // Makes the next write fail. The setting is static and holds for all handles, so it is set
        // back to 0 right after the attempt.
        CatalogueHandle::failWriteAfter(1);
        QVERIFY(!by.append({"D", "d1"}));
        CatalogueHandle::failWriteAfter(0);
    } else if (change == "replaced") {
        QVERIFY(QFile::copy("five.edb", "copy.edb"));
        // The plain rename puts the copy in place of the existing file, which QFile::rename would
        // refuse to do.
        QVERIFY(::rename("copy.edb", "five.edb") == 0);
    } else if (change == "removed") {
        QVERIFY(QFile::remove("five.edb"));
    }

    QCOMPARE(reader.hasChanged(), changed);
    // What the handle read is what the store's own check answers for it.
    QCOMPARE(CatalogueHandle::isUnchanged("five", reader.stamp()), !changed);
    // Only committed writes of its own must give the handle a new stamp. For the failed and the
    // undone write nothing is asked of the stamp itself.
    if (change.startsWith("own") && change != "own failed" && change != "own scope undone")
        QVERIFY(reader.stamp() != read);
    // A default stamp describes no file, so it never counts as unchanged, even for a catalogue
    // that exists.
    QVERIFY(!CatalogueHandle::isUnchanged("five", FileStamp()));
}

// The handle stands by the file as it was read: a write that comes between
// the read and its take is a change, and the file is read again.
void TestCatalogueHandle::writeBetweenReadAndTakeIsAChange()
{
    // Opening takes two steps: read produces an Opening that belongs to no handle yet, and take
    // hands it over to one.
    CatalogueHandle::Opening opening = CatalogueHandle::read("five");
    QVERIFY(opening.db);
    {
        CatalogueHandle writer;
        QVERIFY(writer.open("five"));
        QVERIFY(writer.append({"D", "d1"}));
    }
    CatalogueHandle reader;
    // Taking succeeds although the file has moved on. The handle has what was read earlier, and
    // hasChanged tells the caller to open it again.
    QVERIFY(reader.take(std::move(opening)));
    QVERIFY(reader.hasChanged());
    QVERIFY(reader.open("five"));
    QVERIFY(!reader.hasChanged());
    // The five records from init and the one that was written in between.
    QCOMPARE(reader.recordCount(), 6);
}

void TestCatalogueHandle::registryReopensWhereEachStood_data()
{
    // Rows cover a file that comes back the same, shorter, empty or not at all.
    QTest::addColumn<int>("stood");       // goTo before the closing
    QTest::addColumn<int>("recordsThen"); // records of the file opened again; -1: no file
    QTest::addColumn<int>("reopenedOn");  // 0 with recordsThen -1: not open

    QTest::newRow("on a record") << 4 << 5 << 4;
    QTest::newRow("on the first") << 1 << 5 << 1;
    QTest::newRow("before the first") << 0 << 5 << 0;
    QTest::newRow("after the last") << 6 << 5 << 6;
    // Record 4 is gone from a file of two, so the handle goes to the last record there is.
    QTest::newRow("on a record the file no longer has") << 4 << 2 << 2;
    // Standing after the last is kept as such: 6 of five records becomes 3 of two, not the last
    // record.
    QTest::newRow("after the last of fewer") << 6 << 2 << 3;
    // No record is left to stand on, so a handle that stood on one comes back at 0.
    QTest::newRow("on a record, the file emptied") << 4 << 0 << 0;
    QTest::newRow("the file gone") << 4 << -1 << 0;
}

void TestCatalogueHandle::registryReopensWhereEachStood()
{
    QFETCH(int, stood);
    QFETCH(int, recordsThen);
    QFETCH(int, reopenedOn);

    HandleRegistry registry;
    CatalogueHandle store(&registry);
    QList<bool> told;
    // The callback gets true if the catalogue opened again and false if not. It runs during
    // reopenAll, so it may already ask the handle for its state.
    store.setReopened([&](bool opened) {
        // Told once the handle is open again and in place.
        told << opened;
        QCOMPARE(store.isOpen(), opened);
        QCOMPARE(store.recordNumber(), reopenedOn);
    });
    QVERIFY(store.open("five"));
    store.goTo(stood);

    // Closing through the registry remembers the catalogue and the position of each handle, and it
    // tells nobody; the callbacks wait for reopenAll.
    registry.closeAll();
    QVERIFY(!store.isOpen());
    QCOMPARE(fixture::openCatalogueFiles(), QStringList());
    QVERIFY(told.isEmpty());
    // The old file has to go first, because create refuses a name that exists.
    QVERIFY(QFile::remove("five.edb"));
    if (recordsThen >= 0)
        QVERIFY(fixture::makeCatalogue(
            "five", std::vector<Record>(fiveEntries.begin(), fiveEntries.begin() + recordsThen)));

    registry.reopenAll();
    // Told exactly once, also when the file is gone; then the answer is false and the handle stays
    // closed.
    QCOMPARE(told, QList<bool>{recordsThen >= 0});
    QCOMPARE(store.isOpen(), recordsThen >= 0);
    QCOMPARE(store.recordNumber(), reopenedOn);
    if (store.isOpen())
        QVERIFY(!store.hasChanged());
    // Once opened again, a handle is not opened again by a second call.
    registry.reopenAll();
    QCOMPARE(told.size(), 1);
}

void TestCatalogueHandle::registryKeepsToItsMembers()
{
    QVERIFY(fixture::makeCatalogue("other", {{"X", "x1"}, {"X", "x2"}, {"Y", "y1"}}));
    // Held by pointer so that the registry can be destroyed before the handles that belong to it.
    auto registry = std::make_unique<HandleRegistry>();
    CatalogueHandle five(registry.get());
    CatalogueHandle never(registry.get()); // never opened: nothing to open again
    CatalogueHandle outside;               // of no registry: left alone
    auto gone = std::make_unique<CatalogueHandle>(registry.get());
    QStringList told;
    five.setReopened([&](bool) { told << "five"; });
    never.setReopened([&](bool) { told << "never"; });
    QVERIFY(five.open("five"));
    five.goTo(3);
    QVERIFY(outside.open("other"));
    outside.goTo(2);
    QVERIFY(gone->open("other"));

    registry->closeAll();
    // "five" and "gone" were closed. The file still open is the one of the handle outside the
    // registry.
    QCOMPARE(fixture::openCatalogueFiles(), QStringList{"other.edb"});
    QVERIFY(outside.isOpen());
    // Destroyed while closed by the registry: it is forgotten.
    gone.reset();
    registry->reopenAll();
    // The handle that was never opened is not told, and neither is the one destroyed meanwhile.
    QCOMPARE(told, QStringList{"five"});
    QCOMPARE(five.recordNumber(), 3);
    QCOMPARE(outside.recordNumber(), 2);

    // An owner told may make and destroy handles meanwhile.
    auto made = std::make_unique<CatalogueHandle>(registry.get());
    QVERIFY(made->open("other"));
    // This callback destroys another member while reopenAll is at work, so the registry's list
    // changes under its own loop.
    five.setReopened([&](bool) { made.reset(); });
    registry->closeAll();
    registry->reopenAll();
    QVERIFY(!made);
    QVERIFY(five.isOpen());

    // A registry destroyed first lets go of its handles, which go on alone.
    registry.reset();
    // The handle is still open on record 3. Later its destructor runs without a registry to leave.
    QCOMPARE(five.readField(2), std::string_view("b1"));
}

void TestCatalogueHandle::createNeverOverwrites()
{
    const QByteArray before = fixture::fileBytes("five.edb");
    CatalogueHandle store;
    // The name is taken, so create fails before it touches the file, as the comparison of the
    // bytes shows.
    QVERIFY(!store.create("five", catalogues::personalSchema()));
    QCOMPARE(fixture::fileBytes("five.edb"), before);

    QVERIFY(store.create("fresh", catalogues::personalSchema()));
    // The tests open a new catalogue in a separate step after create.
    QVERIFY(store.open("fresh"));
    QCOMPARE(store.recordCount(), 0);
    // With no records, opening leaves the handle after the last one, so a loop that runs until
    // isAfterLast ends at once.
    QVERIFY(store.isAfterLast());
    const auto fields = store.fields();
    QCOMPARE(fields.size(), 6u);
    QCOMPARE(text::toQString(fields[0].name), QString("分类"));
    QCOMPARE(fields[0].maxLength, 50);
    QCOMPARE(fields[1].maxLength, 20);
    QVERIFY(fields[5].kind == FieldKind::Memo);
    // Only the catalogue itself may remain; a journal or other side file whose name starts with
    // "fresh" would show up here.
    QCOMPARE(QDir().entryList({"fresh*"}, QDir::Files), QStringList{"fresh.edb"});
}

void TestCatalogueHandle::layoutsNameTheirFieldsInGbk()
{
    // The layouts spell their field names as GBK bytes: they must be the names.
    const auto names = [](const std::vector<FieldDef>& fields) {
        QStringList all;
        for (const FieldDef& field : fields)
            all << text::toQString(field.name);
        return all;
    };
    // The names are decoded and compared as text, so one wrong byte in a layout shows up as a
    // different name.
    QCOMPARE(names(catalogues::personalSchema()),
             QStringList({"分类", "名称", "原料", "制作", "服法", "功效"}));
    QCOMPARE(names(catalogues::incompatibilitySchema()),
             QStringList({"食物", "相克食物", "相关内容"}));
}

void TestCatalogueHandle::refusesBadFiles_data()
{
    QTest::addColumn<QByteArray>("contents"); // empty: the file is missing

    QTest::newRow("missing") << QByteArray();
    QTest::newRow("empty file") << QByteArray("");
    // A fixed formula gives the same noise in each run. It begins with the byte 13, so it does not
    // look like an SQLite header.
    QByteArray noise(8192, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("random bytes") << noise;
    const QByteArray good = fixture::fileBytes("five.edb");
    QTest::newRow("truncated") << good.left(good.size() - 1024);
    QTest::newRow("header only") << good.left(100);
    QByteArray brokenHeader = good;
    brokenHeader[0] = 'X';
    QTest::newRow("damaged header") << brokenHeader;
}

void TestCatalogueHandle::refusesBadFiles()
{
    QFETCH(QByteArray, contents);
    const char* tag = QTest::currentDataTag();
    // The tag decides, because an empty file and a missing one both have empty contents in the
    // table.
    const bool missing = QByteArray(tag) == "missing";
    if (!missing)
        QVERIFY(writeFile("bad.edb", contents));
    const QStringList before = QDir().entryList(QDir::Files);

    CatalogueHandle store;
    // A good catalogue is opened first, so that the refusal can be seen to leave it open.
    QVERIFY(store.open("five"));
    QVERIFY(!store.open("bad"));
    // The refused open changed nothing: no file made, no file altered, the
    // previous database still open.
    QCOMPARE(QDir().entryList(QDir::Files), before);
    if (!missing)
        QCOMPARE(fixture::fileBytes("bad.edb"), contents);
    QCOMPARE(store.alias(), std::string("five"));
    // The refused file must not stay open either.
    QCOMPARE(fixture::openCatalogueFiles(), QStringList{"five.edb"});
}

void TestCatalogueHandle::refusesPathsOutsideTheWorkingDirectory()
{
    QVERIFY(QDir().mkdir("sub"));
    // A good catalogue in a subfolder: nothing but the path in the name can be the reason for
    // refusing it.
    QVERIFY(QFile::copy("five.edb", "sub/inner.edb"));
    CatalogueHandle store;
    QVERIFY(!store.open("sub/inner"));
    QVERIFY(!store.create("sub/other", catalogues::personalSchema()));
    QVERIFY(!QFile::exists("sub/other.edb"));

    // An SQLite file that is not a catalogue.
    QVERIFY(fixture::rawExec("foreign.edb", "CREATE TABLE t(x); INSERT INTO t VALUES(1);"));
    // Being a readable database is not enough; its tables must be those of a catalogue.
    QVERIFY(!store.open("foreign"));
    // A catalogue whose table lost a field column.
    QVERIFY(QFile::copy("five.edb", "broken.edb"));
    QVERIFY(fixture::rawExec("broken.edb", "ALTER TABLE records DROP COLUMN f6;"));
    QVERIFY(!store.open("broken"));

    // Names that SQLite would read as a URI or a drive.
    QVERIFY(!store.open("file:five.edb?mode=rwc"));
    QVERIFY(!store.create("file:elsewhere", catalogues::personalSchema()));
    QVERIFY(!store.create("c:other", catalogues::personalSchema()));
    // No refused name may leave a file behind, not even an empty one.
    QCOMPARE(QDir().entryList({"*elsewhere*", "*other*"}, QDir::Files), QStringList());
}

void TestCatalogueHandle::refusesOlderFilesNotNumberedOneToN_data()
{
    QTest::addColumn<QString>("damage");
    // Leaves the numbers 1, 3, 4 and 5.
    QTest::newRow("a gap") << "DELETE FROM records WHERE recno = 2";
    // Leaves 2 to 6, which has no gap and the right count, so only the start gives it away.
    QTest::newRow("not starting at 1") << "UPDATE records SET recno = 6 WHERE recno = 1";
    // 2147483648 is one more than a 32-bit signed integer can hold.
    QTest::newRow("numbered 2^31") << "UPDATE records SET recno = 2147483648 WHERE recno = 5";
    // Cut to 32 bits, 4294967297 becomes 1 and would look like a proper number, so the check has
    // to use the full 64 bits.
    QTest::newRow("numbered 2^32 + 1") << "UPDATE records SET recno = 4294967297 WHERE recno = 5";
    QTest::newRow("2^32 + 1 records' worth") << "INSERT INTO records(recno, deleted, f1) "
                                                "VALUES(4294967297, 0, x'41')";
}

void TestCatalogueHandle::refusesOlderFilesNotNumberedOneToN()
{
    // Refused before it is brought up to date, and left as it is.
    QFETCH(QString, damage);
    // The damage is written in terms of recno, the column of the older format, so the file is
    // converted first.
    QVERIFY(fixture::makeOlderFormat("five.edb"));
    QVERIFY(fixture::rawExec("five.edb", damage.toUtf8().constData()));
    const QByteArray before = fixture::fileBytes("five.edb");
    CatalogueHandle store;
    QVERIFY(!store.open("five"));
    QCOMPARE(store.fileProblem().fault, store::Fault::Numbering);
    // Equal bytes show that the check ran before any part of the upgrade was written.
    QCOMPARE(fixture::fileBytes("five.edb"), before);
}

void TestCatalogueHandle::upgradesOlderFiles()
{
    {
        CatalogueHandle store;
        QVERIFY(store.open("five"));
        store.goTo(3);
        // Record 3 is marked but not packed, so the upgrade has a mark to carry over as well as
        // texts.
        QVERIFY(store.remove());
    }
    QVERIFY(fixture::makeOlderFormat("five.edb"));
    QCOMPARE(userVersion("five.edb"), 1);

    CatalogueHandle store;
    QVERIFY(store.open("five"));
    // Opening alone brought the file from format 1 to 2.
    QCOMPARE(userVersion("five.edb"), 2);
    // Its own upgrade is no change to the handle that made it.
    QVERIFY(!store.hasChanged());
    // All five records are read, since the marked one counts until pack.
    QVERIFY(fixture::readAll(store) == fiveEntries);
    store.goTo(3);
    QVERIFY(store.isDeleted());
    store.goTo(2);
    QVERIFY(!store.isDeleted());

    // Writes go on in the current format.
    QVERIFY(store.openGap(1));
    QVERIFY(store.modify({"Z", "z1"}));
    QVERIFY(store.append({"D", "d1"}));
    CatalogueHandle reopened;
    QVERIFY(reopened.open("five"));
    QCOMPARE(QString::fromStdString(names(reopened)), QString("Zz1,Aa1,Aa2,Bb1,Cc1,Cc2,Dd1"));
    // The texts read well already; this also has SQLite's side of the upgraded file checked.
    QVERIFY(fixture::integrityOk("five.edb"));
}

// A reading told to stop, as the program's start is when the window is closed
// before the main catalogue is in, opens nothing and leaves the file as it
// was: an older file's unfinished upgrade included.
void TestCatalogueHandle::readingToldToStopGivesUp_data()
{
    QTest::addColumn<bool>("older");
    QTest::newRow("current format") << false;
    QTest::newRow("older format, upgrade given up") << true;
}

void TestCatalogueHandle::readingToldToStopGivesUp()
{
    QFETCH(bool, older);
    std::vector<fixture::Record> records;
    for (int i = 1; i <= 2000; ++i)
        records.push_back(fixture::generatedEntry(i));
    QVERIFY(fixture::makeCatalogue("many", records));
    if (older)
        QVERIFY(fixture::makeOlderFormat("many.edb"));
    const QByteArray before = fixture::fileBytes("many.edb");
    QVERIFY(!before.isEmpty());

    // Set before the reading starts, so the reading finds the request at its first look.
    const std::atomic<bool> stop{true};
    CatalogueHandle::Opening stopped = CatalogueHandle::read("many", &stop);
    QVERIFY(!stopped.db);
    QCOMPARE(fixture::fileBytes("many.edb"), before);
    // SQLite keeps the means to undo an unfinished change in a file with this ending. One left
    // behind would mean that the upgrade was not cleared away.
    QVERIFY(!QFile::exists("many.edb-journal"));

    CatalogueHandle store;
    // The same file read without a stop opens in full and is upgraded if it is the older one, so
    // giving up did no harm.
    QVERIFY(store.take(CatalogueHandle::read("many")));
    QCOMPARE(userVersion("many.edb"), 2);
    QVERIFY(fixture::readAll(store) == records);
}

void TestCatalogueHandle::refusesDamagedOrder_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<store::Fault>("fault");
    // In these statements record(5) gives the key of the fifth record. The new key is 2^62, which
    // still fits a signed 64-bit integer, so it is refused for its range and not for overflow.
    QTest::newRow("key out of range")
        << "UPDATE records SET pos = 4611686018427387904 WHERE pos = record(5)"
        << store::Fault::Order;
    // The records themselves are whole, but a file without this index is not accepted as a
    // catalogue, hence the other fault.
    QTest::newRow("index of the shown fields gone")
        << "DROP INDEX records_shown" << store::Fault::Foreign;
}

void TestCatalogueHandle::refusesDamagedOrder()
{
    QFETCH(QString, damage);
    QFETCH(store::Fault, fault);
    QVERIFY(fixture::rawExec("five.edb", damage.toUtf8().constData()));
    const QByteArray before = fixture::fileBytes("five.edb");
    CatalogueHandle store;
    QVERIFY(!store.open("five"));
    QCOMPARE(store.fileProblem().fault, fault);
    // A refused file is neither repaired nor marked.
    QCOMPARE(fixture::fileBytes("five.edb"), before);
}

// Keys far apart promise more records than the file could hold: room is
// made for what the file can hold, and every record is read.
void TestCatalogueHandle::readsKeysFarApart()
{
    // Multiplying each key by the same number keeps their order, so the records must come back in
    // the same sequence.
    QVERIFY(fixture::rawExec("five.edb", "UPDATE records SET pos = pos * 1000000000000"));
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    QVERIFY(fixture::readAll(store) == fiveEntries);
}

void TestCatalogueHandle::manyInsertionsMovesAndDeletions_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("rolled back") << false;
    QTest::newRow("committed") << true;
}

void TestCatalogueHandle::manyInsertionsMovesAndDeletions()
{
    // A fixed-seed mix of insertions (many at one place, so that the room
    // between two positions runs out again and again), swaps of neighbours,
    // rewrites, deletions and appends over 2,000 records, each followed in a
    // plain list that the store must match.
    QFETCH(bool, commit);
    std::vector<Record> original;
    for (int i = 1; i <= 2000; ++i)
        original.push_back(fixture::generatedEntry(i));
    QVERIFY(fixture::makeCatalogue("many", original));
    const QByteArray before = fixture::fileBytes("many.edb");
    CatalogueHandle store;
    QVERIFY(store.open("many"));
    std::vector<Record> model = original;
    QRandomGenerator random(20261213);
    {
        // All 600 steps share one scope, so the row "rolled back" has to undo the whole mix at
        // once.
        CatalogueHandle::WriteScope scope(store);
        for (int step = 0; step < 600; ++step) {
            const int n = static_cast<int>(model.size());
            const Record entry = {"k" + std::to_string(step % 7),
                                  "n" + std::to_string(step),
                                  "memo " + std::to_string(step),
                                  "",
                                  "",
                                  ""};
            // 0 to 2 insert, 3 swaps neighbours, 4 deletes and 5 appends, so about half of the
            // steps are insertions.
            const int kind = static_cast<int>(random.bounded(6));
            if (kind <= 2) {
                // At one crowded place, at the front, or anywhere, the end included.
                const int f = kind == 0 ? 700 : kind == 1 ? 1 : 1 + random.bounded(n + 1);
                // Makes room at f by inserting a copy of record f, or a blank one when f is one
                // past the last, and stands on it.
                QVERIFY(store.openGap(f));
                QCOMPARE(store.recordNumber(), f);
                const Record copy = f <= n ? model[f - 1] : Record(6);
                QCOMPARE(std::string(store.readField(3)), copy[2]);
                model.insert(model.begin() + f - 1, copy);
                // The copy was only the starting content. The new entry replaces it, and the list
                // follows both steps.
                QVERIFY(store.modify(entry));
                model[f - 1] = entry;
            } else if (kind == 3) {
                // At most n - 1, so that a neighbour r + 1 exists. Records count from 1 and the
                // list from 0, so model[r] is record r + 1.
                const int r = 1 + random.bounded(n - 1);
                store.goTo(r);
                QVERIFY(store.modify(model[r]));
                store.skip();
                // The old text of record r comes from the list, which is swapped only after both
                // writes; in the store it has been overwritten by now.
                QVERIFY(store.modify(model[r - 1]));
                std::swap(model[r - 1], model[r]);
            } else if (kind == 4) {
                std::vector<int> marked;
                for (int i = 0; i < 3; ++i) {
                    const int r = 1 + random.bounded(n);
                    store.goTo(r);
                    // The same number can be drawn twice. A record already marked is passed over,
                    // so that it is erased from the list only once.
                    if (!store.isDeleted()) {
                        QVERIFY(store.remove());
                        marked.push_back(r);
                    }
                }
                QVERIFY(store.pack());
                // From the highest number down, so that erasing one does not shift those still to
                // come: with 3 and 5 marked, 5 goes first and 3 keeps its place.
                std::sort(marked.rbegin(), marked.rend());
                for (int r : marked)
                    model.erase(model.begin() + r - 1);
            } else {
                QVERIFY(store.append(entry));
                model.push_back(entry);
            }
            QCOMPARE(store.recordCount(), static_cast<int>(model.size()));
            // Reading everything is slow, so it is done after steps 99, 199 and so on; the count
            // is compared after each step.
            if (step % 100 == 99)
                QVERIFY2(fixture::readAll(store) == model, qPrintable(QString::number(step)));
        }
        std::vector<Record> shown;
        for (const Record& record : model)
            shown.push_back({record[0], record[1]});
        // The walk over two fields is a different way of reading than readField and must give the
        // same records.
        QVERIFY(categoriesAndNames(store) == shown);
        if (commit)
            QVERIFY(scope.commit());
    }
    // The open store follows a rollback as well as the file does.
    const std::vector<Record>& expected = commit ? model : original;
    QVERIFY(fixture::readAll(store) == expected);
    CatalogueHandle reopened;
    QVERIFY(reopened.open("many"));
    QVERIFY(fixture::readAll(reopened) == expected);
    QVERIFY(fixture::integrityOk("many.edb"));
    // Undoing restores the file byte for byte, not just its records.
    if (!commit)
        QCOMPARE(fixture::fileBytes("many.edb"), before);
}

void TestCatalogueHandle::writeScopeCommitsTogether()
{
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    {
        // Until commit, the writes inside this block are seen only through this handle.
        CatalogueHandle::WriteScope scope(store);
        QVERIFY(store.append({"D", "d1"}));
        store.goTo(1);
        QVERIFY(store.modify({"Z"}));
        // Another connection sees nothing before the commit.
        CatalogueHandle reader;
        QVERIFY(reader.open("five"));
        QCOMPARE(QString::fromStdString(names(reader)), QString("Aa1,Aa2,Bb1,Cc1,Cc2"));
        // The reader still has the file open at this point and must not keep the commit from
        // succeeding.
        QVERIFY(scope.commit());
    }
    CatalogueHandle reopened;
    QVERIFY(reopened.open("five"));
    // The modify gave one value, so record 1 keeps its name a1 under the new category Z.
    QCOMPARE(QString::fromStdString(names(reopened)), QString("Za1,Aa2,Bb1,Cc1,Cc2,Dd1"));
}

void TestCatalogueHandle::writeScopeUndoneWhenLeft()
{
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    {
        CatalogueHandle::WriteScope scope(store);
        QVERIFY(store.append({"D", "d1"}));
        {
            // Nested scopes commit only with the outermost one.
            CatalogueHandle::WriteScope inner(store);
            store.goTo(2);
            QVERIFY(store.remove());
            QVERIFY(store.pack());
            // The inner commit reports success, but its writes still depend on the outer scope,
            // which is left without one.
            QVERIFY(inner.commit());
        }
        // Five records plus the appended one, less the packed one.
        QCOMPARE(store.recordCount(), 5);
    }
    // Also five before the scope ended, so the count proves nothing here; the names on the next
    // line do.
    QCOMPARE(store.recordCount(), 5);
    QCOMPARE(QString::fromStdString(names(store)), QString("Aa1,Aa2,Bb1,Cc1,Cc2"));

    // An inner scope that gives up undoes its own writes at once, so reading
    // goes on over the records that are really there, and it takes the whole
    // action with it.
    {
        CatalogueHandle::WriteScope scope(store);
        QVERIFY(store.append({"D", "d1"}));
        {
            CatalogueHandle::WriteScope inner(store);
            QVERIFY(store.append({"E", "e1"}));
            store.goTo(2);
            QVERIFY(store.modify({"Y"}));
        }
        // d1 from the outer scope is still there, while e1 and the change to Y went when the inner
        // scope was left.
        QCOMPARE(store.recordCount(), 6);
        QCOMPARE(QString::fromStdString(names(store)), QString("Aa1,Aa2,Bb1,Cc1,Cc2,Dd1"));
        // One past the six records that remain. A stale count of seven would make this a record.
        store.goTo(7);
        QVERIFY(store.isAfterLast());
        // One part was given up, so the outer commit refuses as well and d1 is lost with the rest.
        QVERIFY(!scope.commit());
    }
    CatalogueHandle reopened;
    QVERIFY(reopened.open("five"));
    QCOMPARE(QString::fromStdString(names(reopened)), QString("Aa1,Aa2,Bb1,Cc1,Cc2"));
}

void TestCatalogueHandle::failedWritesChangeNothing_data()
{
    // Counts the writes of the action from 1; the failure is forced at that one. 0 forces none.
    QTest::addColumn<int>("failingWrite");
    QTest::addColumn<QString>("cause");
    // The action: modify, append, remove, pack, then the commit.
    QTest::newRow("first write") << 1 << "测试故障";
    QTest::newRow("append") << 2 << "测试故障";
    QTest::newRow("pack") << 4 << "测试故障";
    QTest::newRow("commit") << 5 << "测试故障";
    // Here the store itself refuses the second write, because the name has 21 bytes.
    QTest::newRow("text too long") << 0 << "超过 20 个字节";
}

void TestCatalogueHandle::failedWritesChangeNothing()
{
    QFETCH(int, failingWrite);
    QFETCH(QString, cause);
    const QByteArray before = fixture::fileBytes("five.edb");
    {
        CatalogueHandle store;
        QVERIFY(store.open("five"));
        QVERIFY(store.lastError().empty());
        // Set after opening, so the count starts with the action and not with anything that open
        // does.
        CatalogueHandle::failWriteAfter(failingWrite);
        CatalogueHandle::WriteScope scope(store);
        store.goTo(1);
        // Each step runs only if those before it succeeded, so lastError still holds the message
        // of the write that failed.
        bool ok = store.modify({"Z"});
        ok = ok && store.append({"D", failingWrite == 0 ? std::string(21, 'x') : "d1"});
        store.goTo(2);
        ok = ok && store.remove() && store.pack();
        ok = ok && scope.commit();
        // The setting is static and would otherwise strike a later test.
        CatalogueHandle::failWriteAfter(0);
        QVERIFY(!ok);
        QVERIFY2(QString::fromStdString(store.lastError()).contains(cause),
                 store.lastError().c_str());
    }
    // Compared after the block, when the scope has undone its writes and the handle has closed the
    // file.
    QCOMPARE(fixture::fileBytes("five.edb"), before);
    CatalogueHandle reopened;
    QVERIFY(reopened.open("five"));
    QCOMPARE(QString::fromStdString(names(reopened)), QString("Aa1,Aa2,Bb1,Cc1,Cc2"));
}

void TestCatalogueHandle::repeatedRewritesReadBack()
{
    // Rewriting the same records many times over keeps every read exact.
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    for (int round = 0; round < 200; ++round) {
        // Five rewrites in each of 200 rounds, 1,000 in all, each giving new texts to the same
        // five records.
        for (int n = 1; n <= 5; ++n) {
            store.goTo(n);
            QVERIFY(store.modify({"K" + std::to_string(round), "n" + std::to_string(n * round)}));
        }
    }
    store.goTo(3);
    QCOMPARE(store.readField(1), std::string_view("K199"));
    // The last round is 199, and the name holds n times the round: 3 * 199 = 597.
    QCOMPARE(store.readField(2), std::string_view("n597"));
    QCOMPARE(QString::fromStdString(names(store)),
             QString("K199n199,K199n398,K199n597,K199n796,K199n995"));
}

// Places of the names, in the bytes they lie in.
std::vector<std::pair<std::size_t, std::size_t>> placesIn(CatalogueHandle& store,
                                                          const std::string& bytes)
{
    std::vector<std::pair<std::size_t, std::size_t>> places;
    store.scanFields(2, [&](int, const std::string_view* values) {
        // Addresses are compared as integers, since the order of pointers into different buffers
        // is not defined.
        const auto at = reinterpret_cast<std::uintptr_t>(values[1].data());
        const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
        // If the view lies before the buffer, this unsigned subtraction wraps round to a huge
        // number; the test of at >= start below discards it.
        const std::size_t offset = at - start;
        // Only views into the bytes count: others are reported as lying nowhere.
        const bool inside = at >= start && offset + values[1].size() <= bytes.size();
        places.emplace_back(inside ? offset : std::string::npos, values[1].size());
        return true;
    });
    return places;
}

void TestCatalogueHandle::heldTextsStayWhileWritesGoOn()
{
    // The tree keeps the names it shows as places in the bytes the store
    // reads them from: whatever is written after, what it holds stays.
    CatalogueHandle store;
    QVERIFY(store.open("five"));
    // Sharing ownership keeps these bytes alive and unchanged while the store goes on to use
    // others.
    const std::shared_ptr<const std::string> held = store.sharedTexts();
    QVERIFY(held);
    const auto places = placesIn(store, *held);
    const std::vector<std::string> before{"a1", "a2", "b1", "c1", "c2"};
    QCOMPARE(places.size(), before.size());
    // A name outside the shared bytes could not be kept as a place, so each must be found inside
    // them.
    for (const auto& [offset, length] : places)
        QVERIFY(offset != std::string::npos);

    // Rewrites enough to pack the texts many times over, insertions and appends.
    for (int round = 0; round < 100; ++round) {
        // Goes through records 1 to 5 in turn, 20 times each. The last five rounds, 95 to 99,
        // leave K95 to K99 behind.
        store.goTo(1 + round % 5);
        QVERIFY(store.modify({"K" + std::to_string(round), std::string(10, 'n')}));
    }
    QVERIFY(store.openGap(2));
    QVERIFY(store.modify({"G", "gap"}));
    QVERIFY(store.append({"Z", "z1"}));

    // The old places are applied to the old bytes and must still give the names from before the
    // writes.
    for (std::size_t i = 0; i < before.size(); ++i)
        QCOMPARE(held->substr(places[i].first, places[i].second), before[i]);
    // What the store gives now lies in its bytes as they are now.
    const std::shared_ptr<const std::string> now = store.sharedTexts();
    const auto newPlaces = placesIn(store, *now);
    // Five records, the one put in at 2 and the one appended.
    QCOMPARE(newPlaces.size(), std::size_t(7));
    for (const auto& [offset, length] : newPlaces)
        QVERIFY(offset != std::string::npos);
    // Index 1 is record 2, the inserted one, and index 6 is record 7, the appended one.
    QCOMPARE(now->substr(newPlaces[1].first, newPlaces[1].second), std::string("gap"));
    QCOMPARE(now->substr(newPlaces[6].first, newPlaces[6].second), std::string("z1"));
    QCOMPARE(QString::fromStdString(names(store)),
             QString("K95nnnnnnnnnn,Ggap,K96nnnnnnnnnn,K97nnnnnnnnnn,K98nnnnnnnnnn,"
                     "K99nnnnnnnnnn,Zz1"));
    store.close();
    // A closed store has no texts to share. The pointers handed out before remain valid for their
    // holders.
    QVERIFY(!store.sharedTexts());
}

// Categories are kept once for each run of records: each write that can
// split, grow or start a run, then the categories of every record, read one
// by one and walked, as "AAABB".
void TestCatalogueHandle::categoriesFollowEveryWrite_data()
{
    // modify, gap (then modify unless value is empty), append, empty (then append), delete
    QTest::addColumn<QString>("write");
    // The number of the record to write. It is 0 for append and empty, which need none, and for a
    // deletion of both B records.
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first of a run changed") << "modify" << 1 << "X"
                                            << "XAABB";
    QTest::newRow("middle of a run changed") << "modify" << 2 << "X"
                                             << "AXABB";
    // Record 3 leaves the A run and joins the B run after it, so one shrinks and the other grows
    // without a new run.
    QTest::newRow("last of a run to the next run's") << "modify" << 3 << "B"
                                                     << "AABBB";
    QTest::newRow("first of a run to the run before's") << "modify" << 4 << "A"
                                                        << "AAAAB";
    QTest::newRow("last record changed") << "modify" << 5 << "A"
                                         << "AAABA";
    // Writing the same category must not split the run.
    QTest::newRow("changed to what it was") << "modify" << 2 << "A"
                                            << "AAABB";
    QTest::newRow("gap at the front, a copy") << "gap" << 1 << ""
                                              << "AAAABB";
    QTest::newRow("gap at the front, rewritten") << "gap" << 1 << "X"
                                                 << "XAAABB";
    QTest::newRow("gap inside a run, rewritten") << "gap" << 2 << "X"
                                                 << "AXAABB";
    // The copy is of record 4, so it lengthens the B run and not the A run that ends just before
    // it.
    QTest::newRow("gap at a run's start, a copy") << "gap" << 4 << ""
                                                  << "AAABBB";
    QTest::newRow("gap at a run's start, rewritten") << "gap" << 4 << "X"
                                                     << "AAAXBB";
    // Record 6 is one past the last: the gap is blank there and the X starts a run of its own.
    QTest::newRow("gap after the last, rewritten") << "gap" << 6 << "X"
                                                   << "AAABBX";
    QTest::newRow("appended") << "append" << 0 << "B"
                              << "AAABBB";
    // After zap there is no run to join, so the appended record has to start the first one.
    QTest::newRow("appended to a catalogue emptied") << "empty" << 0 << "C"
                                                     << "C";
    QTest::newRow("a run's only other record deleted") << "delete" << 4 << ""
                                                       << "AAAB";
    QTest::newRow("a whole run deleted") << "delete" << 0 << ""
                                         << "AAA";
}

void TestCatalogueHandle::categoriesFollowEveryWrite()
{
    QFETCH(QString, write);
    QFETCH(int, record);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QVERIFY(fixture::makeCatalogue("runs",
                                   {{"A", "1"}, {"A", "2"}, {"A", "3"}, {"B", "4"}, {"B", "5"}}));
    CatalogueHandle store;
    QVERIFY(store.open("runs"));
    const std::string text = value.toStdString();
    if (write == "modify") {
        store.goTo(record);
        // Only the category is given, so the name keeps telling which record this was.
        QVERIFY(store.modify({text}));
    } else if (write == "gap") {
        QVERIFY(store.openGap(record));
        if (!text.empty())
            QVERIFY(store.modify({text}));
    } else if (write == "append" || write == "empty") {
        if (write == "empty")
            QVERIFY(store.zap());
        QVERIFY(store.append({text, "new"}));
    } else {
        // Record 0: the whole second run.
        for (const int r : record == 0 ? QList<int>{4, 5} : QList<int>{record}) {
            // Marking does not renumber, so 5 is still the right number once 4 is marked. pack
            // runs after the loop for that reason.
            store.goTo(r);
            QVERIFY(store.remove());
        }
        QVERIFY(store.pack());
    }
    // Reads the categories in both ways. If they differ, the result holds both with a bar between,
    // which equals no expected text and shows the two in the failure.
    const auto categories = [](CatalogueHandle& handle) {
        QString one, walked;
        for (int r = 1; r <= handle.recordCount(); ++r) {
            handle.goTo(r);
            one += QString::fromStdString(std::string(handle.readField(1)));
        }
        for (const Record& both : categoriesAndNames(handle))
            walked += QString::fromStdString(both[0]);
        return one == walked ? one : one + "|" + walked;
    };
    QCOMPARE(categories(store), expected);
    // The file says the same.
    CatalogueHandle reopened;
    QVERIFY(reopened.open("runs"));
    QCOMPARE(categories(reopened), expected);
    // And a second write on the result still lands where it is meant to.
    store.goTo(store.recordCount());
    QVERIFY(store.modify({"Y"}));
    QCOMPARE(categories(store), expected.chopped(1) + "Y");
}

void TestCatalogueHandle::damageFoundInUseIsReported()
{
    // Puts a number where the third field of record 4 should hold text. Opening does not notice;
    // the fault appears when that field is read.
    QVERIFY(fixture::rawExec("five.edb", "UPDATE records SET f3 = 42 WHERE pos = record(4)"));
    const QByteArray before = fixture::fileBytes("five.edb");
    QStringList reported;
    // The handler is static and refers to a local list, so it has to be taken away before this
    // function ends.
    CatalogueHandle::setDamageHandler([&reported](const std::string& alias, const std::string& message) {
        reported << QString::fromStdString(alias + "|" + message);
    });
    {
        CatalogueHandle store;
        QVERIFY(store.open("five"));
        CatalogueHandle::WriteScope scope(store);
        store.goTo(1);
        QVERIFY(store.modify({"Z"}));
        store.goTo(4);
        QCOMPARE(store.readField(2), std::string_view("c1")); // a text field of it reads fine
        QVERIFY(!store.isDamaged());
        // Reading the damaged field returns an empty text and marks the whole handle as damaged.
        QCOMPARE(store.readField(3), std::string_view());
        QVERIFY(store.isDamaged());
        // From here on it reads as empty and writes nothing, the scope's
        // earlier write included.
        store.goTo(1);
        QCOMPARE(store.readField(2), std::string_view());
        QVERIFY(!store.modify({"Y"}));
        QVERIFY(!scope.commit());
    }
    CatalogueHandle::setDamageHandler({});
    // Later calls on the damaged handle fail quietly; the handler was told only the first time.
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().startsWith("five|five.edb：第 4 条记录的第 3 个字段"),
             qPrintable(reported.first()));
    // The change to record 1 was accepted before the damage was found, and it has not reached the
    // file either.
    QCOMPARE(fixture::fileBytes("five.edb"), before);
}

void TestCatalogueHandle::failedBindRunsNothing()
{
    // A value too long for SQLite must not leave NULL in its place.
    sqlite::Connection db;
    QVERIFY(db.open("bind.db", true));
    QVERIFY(db.exec("CREATE TABLE t(v BLOB)"));
    // Lowers this connection's limit to 10 bytes, so that 20 bytes are already too long.
    sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, 10);
    sqlite::Statement insert(db.handle(), "INSERT INTO t VALUES(?)");
    const std::string tooLong(20, 'x');
    insert.bindBytes(1, tooLong);
    // SQLite treats a parameter without a value as NULL and would insert the row, so run has to
    // refuse after a failed bind.
    QVERIFY(!insert.run());
    // A new bind that succeeds makes the same statement usable again.
    insert.bindBytes(1, "short");
    QVERIFY(insert.run());
    // count(*) counts rows and count(v) those where v is not NULL. Both at 1 means that only
    // "short" was stored.
    sqlite::Statement rows(db.handle(), "SELECT count(*), count(v) FROM t");
    QCOMPARE(rows.step(), SQLITE_ROW);
    QCOMPARE(rows.columnInt(0), 1LL);
    QCOMPARE(rows.columnInt(1), 1LL);
}

// The store needs no windows, so this main function sets up a QCoreApplication only and the tests
// run without a display.
QTEST_GUILESS_MAIN(TestCatalogueHandle)
#include "TestCatalogueHandle.moc"
