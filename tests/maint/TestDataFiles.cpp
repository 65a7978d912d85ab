#include "MainWindowHarness.h"

#include "Dialogs.h"
#include "StoreFixture.h"
#include "TreeView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace harness;

namespace {

const Entries recipes = sixFields({{"甲类", "甲一", "原料"}, {"乙类", "乙一"}});
const Entries personal = sixFields({{"我的", "粥"}, {"我的", "汤"}});

bool startWith(MainWindowHarness& h)
{
    return h.isValid() && h.makeCatalogue("data", recipes) && h.makeCatalogue("wdsj", personal) &&
           h.start();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

const QString backupFolder = QStringLiteral("数据库备份");

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString plain(const QString& text)
{
    return message(0, defaultTitle(), text);
}

} // namespace

class TestDataFiles final : public QObject
{
    Q_OBJECT

private slots:
    void backupTwice();
    void backupIsASnapshotOfWhatIsCommitted();
    void failedBackupCopyIsReported();
    void restore();
    void restoreWithoutBackupFolderDoesNothing();
    void restoreFromEmptyFolder();
    void damagedBackupRefused();
    void failedRestoreCopyIsReported();
    void clearing_data();
    void clearing();
};

void TestDataFiles::backupTwice()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.clickToolbarSlot(4);
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    QCOMPARE(filesIn(backupFolder), (QStringList{"data.edb", programName(), "wdsj.edb"}));
    QCOMPARE(fixture::fileBytes(backupFolder + "/" + programName()),
             fixture::fileBytes(QCoreApplication::applicationFilePath()));

    // A second backup replaces the copies.
    QVERIFY(h.appendEntries("wdsj", {{"我的", "茶"}}));
    ui::Dialogs::clearShown();
    h.chooseMenuItem("数据备份");
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    QCOMPARE(filesIn(backupFolder), (QStringList{"data.edb", programName(), "wdsj.edb"}));
    QDir::setCurrent(backupFolder);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), personal + sixFields({{"我的", "茶"}}));
    QCOMPARE(MainWindowHarness::storedEntries("data"), recipes);
    QDir::setCurrent("..");
}

void TestDataFiles::backupIsASnapshotOfWhatIsCommitted()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    // Another writer is halfway through a transaction.
    RecordStore writer;
    QVERIFY(writer.open("wdsj"));
    RecordStore::WriteScope scope(writer);
    QVERIFY(writer.append({"未完", "写入"}));

    h.clickToolbarSlot(4);
    QCOMPARE(messages(), QStringList{plain("数据备份完毕！")});
    QDir::setCurrent(backupFolder);
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), personal);
    QDir::setCurrent("..");
}

void TestDataFiles::failedBackupCopyIsReported()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    // A file named like a catalogue that is none, and a good copy of it from
    // an earlier backup.
    QVERIFY(writeFile("junk.edb", "not a database at all"));
    QVERIFY(QDir().mkdir(backupFolder));
    QVERIFY(writeFile(backupFolder + "/junk.edb", "the earlier copy"));

    h.clickToolbarSlot(4);
    const QStringList shown = messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith("16|错误|数据备份失败！未能复制：junk.edb"),
             qPrintable(shown.first()));
    QCOMPARE(fixture::fileBytes(backupFolder + "/junk.edb"), QByteArray("the earlier copy"));
    // The other files were copied all the same, and nothing half-made is left.
    QCOMPARE(filesIn(backupFolder),
             (QStringList{"data.edb", "junk.edb", programName(), "wdsj.edb"}));
}

void TestDataFiles::restore()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    // The backup holds other contents, and a catalogue no longer here.
    QVERIFY(QDir().mkdir(backupFolder));
    QDir::setCurrent(backupFolder);
    QVERIFY(h.makeCatalogue("wdsj", sixFields({{"旧的", "备份"}})));
    QVERIFY(h.makeCatalogue("slys", recipes));
    QDir::setCurrent("..");
    const QByteArray before = fixture::fileBytes("wdsj.edb");

    h.clickToolbarSlot(5);
    const QVector<ui::Dialogs::Shown> shown = ui::Dialogs::shown();
    QCOMPARE(messages(),
             (QStringList{plain("数据恢复完毕！"), message(64, "系统提示！", "请重新启动软件！")}));
    QVERIFY(!h.window().isVisible());
    QCOMPARE(MainWindowHarness::storedEntries("wdsj"), sixFields({{"旧的", "备份"}}));
    QCOMPARE(MainWindowHarness::storedEntries("slys"), recipes);

    // The files as they were are kept where the message says.
    const QStringList safety =
        QDir(backupFolder).entryList({"恢复前的数据-*"}, QDir::Dirs, QDir::Name);
    QCOMPARE(safety.size(), 1);
    const QString kept = backupFolder + "/" + safety.first();
    QVERIFY2(shown.first().note.contains(safety.first()), qPrintable(shown.first().note));
    QCOMPARE(filesIn(kept), (QStringList{"data.edb", "wdsj.edb"}));
    QCOMPARE(fixture::fileBytes(kept + "/wdsj.edb"), before);
}

void TestDataFiles::restoreWithoutBackupFolderDoesNothing()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    h.chooseMenuItem("数据恢复");
    QCOMPARE(messages(), QStringList());
    QVERIFY(h.window().isVisible());
    QVERIFY(h.store.isOpen("data"));
}

void TestDataFiles::restoreFromEmptyFolder()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    QVERIFY(QDir().mkdir(backupFolder));
    const QByteArray before = fixture::fileBytes("wdsj.edb");
    h.clickToolbarSlot(5);
    QCOMPARE(messages(),
             (QStringList{plain("数据恢复完毕！"), message(64, "系统提示！", "请重新启动软件！")}));
    QVERIFY(!h.window().isVisible());
    QCOMPARE(fixture::fileBytes("wdsj.edb"), before);
}

void TestDataFiles::damagedBackupRefused()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    QVERIFY(QDir().mkdir(backupFolder));
    QDir::setCurrent(backupFolder);
    QVERIFY(h.makeCatalogue("wdsj", sixFields({{"旧的", "备份"}})));
    QDir::setCurrent("..");
    QVERIFY(writeFile(backupFolder + "/data.edb", QByteArray(4096, 'x')));
    const QByteArray data = fixture::fileBytes("data.edb");
    const QByteArray mine = fixture::fileBytes("wdsj.edb");

    h.clickToolbarSlot(5);
    QCOMPARE(messages(),
             QStringList{message(16, "错误", "备份文件已损坏，未作任何恢复：data.edb")});
    QCOMPARE(fixture::fileBytes("data.edb"), data);
    QCOMPARE(fixture::fileBytes("wdsj.edb"), mine);
    QVERIFY(h.window().isVisible());
    QVERIFY(h.clickItem(1));
    QCOMPARE(h.box(7), QStringLiteral("甲一"));
}

void TestDataFiles::failedRestoreCopyIsReported()
{
    MainWindowHarness h;
    QVERIFY(startWith(h));
    QVERIFY(QDir().mkdir(backupFolder));
    QDir::setCurrent(backupFolder);
    QVERIFY(h.makeCatalogue("slys", recipes));
    QDir::setCurrent("..");
    // A folder stands where the restored file would go.
    QVERIFY(QDir().mkdir("slys.edb"));

    h.clickToolbarSlot(5);
    const QStringList shown = messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().startsWith("16|错误|数据恢复失败！未能复制：slys.edb"),
             qPrintable(shown.first()));
    QVERIFY(!h.window().isVisible());
    QVERIFY(QFileInfo("slys.edb").isDir());
    QCOMPARE(filesIn("."), (QStringList{"data.edb", "wdsj.edb"}));
}

void TestDataFiles::clearing_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestDataFiles::clearing()
{
    QFETCH(bool, yes);
    MainWindowHarness h;
    QVERIFY(startWith(h));
    if (!yes)
        ui::Dialogs::setNextAnswer(ui::Dialogs::No);
    h.clickToolbarSlot(6);

    const QString warning = message(52, "注意！", "准备清空我的家庭食疗数据！");
    if (yes) {
        QCOMPARE(messages(), (QStringList{warning, plain("我的家庭食疗数据库记录已清空！")}));
        QCOMPARE(MainWindowHarness::storedEntries("wdsj"), Entries());
        QCOMPARE(h.store.current(), std::string("wdsj"));
        QVERIFY(!h.store.isOpen("data"));
        QCOMPARE(h.controls().tree->count(), 0);
    } else {
        QCOMPARE(messages(), QStringList{warning});
        QCOMPARE(MainWindowHarness::storedEntries("wdsj"), personal);
        QVERIFY(h.store.isOpen("data"));
        QCOMPARE(h.controls().tree->count(), 4);
        QVERIFY(h.clickItem(1));
        QCOMPARE(h.box(7), QStringLiteral("甲一"));
    }
}

QTEST_MAIN(TestDataFiles)
#include "TestDataFiles.moc"
