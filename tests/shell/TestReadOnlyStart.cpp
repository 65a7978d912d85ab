#include "MainWindowHarness.h"

#include "ConfinedRun.h"
#include "Dialogs.h"
#include "EditButtons.h"
#include "FolderLock.h"
#include "ToolBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>

using namespace harness;
using fixture::Confinement;

namespace {

const QString refusal = QStringLiteral("Vandrel正以只读方式运行，不能修改数据！");
const QString missingCatalogue =
    QStringLiteral("此数据库打开错误！请重新启动软件!若有什么问题请致信于作者！");

// The child: starts as the program does in its working directory, which it
// can't write, then browses, searches and tries every command that writes.
class ConfinedStart final : public QObject
{
    Q_OBJECT

public:
    ConfinedStart(QString cause, QString words, bool personal)
        : m_cause(std::move(cause)), m_words(std::move(words)), m_personal(personal)
    {
    }

private slots:
    void startBrowseAndRefuse();

private:
    QString m_cause; // the system's text
    QString m_words; // ours for it
    bool m_personal = false;
};

void ConfinedStart::startBrowseAndRefuse()
{
    const QString folder = QDir::currentPath();
    const auto before = fixture::folderContents(folder);
    {
        MainWindowHarness h(folder);
        QVERIFY(h.isValid());
        FolderLock lock(folder);
        QVERIFY(takeFolderLock(lock, h.state));
        QVERIFY(h.state.readOnly);
        QCOMPARE(messages(), QStringList{message(48, "注意！",
                                                 "数据文件夹无法写入，Vandrel将以只读方式运行。")});
        // The cause in our words; the system's own in the details.
        QCOMPARE(
            ui::Dialogs::shown().first().note,
            QStringLiteral("文件夹：%1\n原因：%2").arg(QDir::toNativeSeparators(folder), m_words));
        QCOMPARE(ui::Dialogs::shown().first().details, QStringLiteral("原因：") + m_cause);
        ui::Dialogs::clearShown();

        QVERIFY(h.startReadingInBackground());
        QTRY_VERIFY(!h.isStarting());
        // No personal catalogue is made, and no box says it could not be.
        QVERIFY(messages().isEmpty());
        QCOMPARE(QFile::exists("wdsj.edb"), m_personal);

        // Browsing and searching go on.
        QCOMPARE(h.items().size(), 4);
        QVERIFY(h.clickItem(1));
        QCOMPARE(h.recipePanel(), panelOrder({"甲类", "甲一", "甲料"}));
        h.search("乙");
        QCOMPARE(h.box(7), QStringLiteral("乙一"));
        h.clickNavigation(4);
        if (m_personal) {
            QCOMPARE(h.items().size(), 4);
            QCOMPARE(messages(), QStringList());
        } else {
            QVERIFY(h.items().isEmpty());
            QCOMPARE(messages(), QStringList{message(0, defaultTitle(), missingCatalogue)});
            ui::Dialogs::clearShown();
        }

        // Every command that writes is refused, and says which it was. A
        // name between two others lets every button but 下调 be clicked, a
        // category that one. Without the catalogue the buttons keep the
        // states of the last selection: a disabled one does nothing anyway.
        if (m_personal)
            QVERIFY(h.clickItem(2));
        QStringList refused;
        for (int index = Append; index <= Delete; ++index) {
            if (m_personal && index == Demote)
                QVERIFY(h.clickItem(0));
            const bool enabled = !h.controls().editToolBar->isButtonDisabled(index);
            QVERIFY(enabled || !m_personal);
            if (!enabled)
                continue;
            h.clickEditButton(index);
            if (m_personal && index == Demote)
                QVERIFY(h.clickItem(2));
            refused << h.controls().editToolBar->caption(index);
        }
        // A refused edit button opens no edit session: 保存 stays greyed out.
        QVERIFY(!h.controls().recipeSave->isEnabled());
        QVERIFY(!h.controls().foodSave->isEnabled());
        for (int slot : {4, 5, 6})
            h.clickToolbarSlot(slot);
        for (const char* item : {"数据备份", "数据恢复", "数据清空", "收入我的家庭食疗"})
            h.chooseMenuItem(item);
        refused << "数据备份"
                << "数据恢复"
                << "数据清空"
                << "数据备份"
                << "数据恢复"
                << "数据清空"
                << "收入我的家庭食疗";
        QStringList notes;
        for (const ui::Dialogs::Shown& box : ui::Dialogs::shown())
            notes << box.note.section(QLatin1Char('\n'), 0, 0);
        QStringList expectedNotes;
        for (const QString& command : refused)
            expectedNotes << QStringLiteral("“%1”未执行：数据文件夹无法写入。").arg(command);
        QCOMPARE(notes.join(QLatin1Char('\n')), expectedNotes.join(QLatin1Char('\n')));
        QCOMPARE(messages(), QStringList(refused.size(), message(48, "注意！", refusal)));
        QVERIFY(h.window().isVisible());

        // What only reads stays usable: 取消, and 查询, which like every
        // edit button works only with the personal catalogue there.
        ui::Dialogs::clearShown();
        h.controls().recipeCancel->click();
        h.clickEditButton(Search);
        QCOMPARE(h.controls().editToolBar->isHidden(), m_personal);
        QCOMPARE(messages(), QStringList());
    }
    QCOMPARE(fixture::folderContents(folder), before);
}

} // namespace

class TestReadOnlyStart final : public QObject
{
    Q_OBJECT

private slots:
    void folderThatCannotBeWritten_data();
    void folderThatCannotBeWritten();
};

void TestReadOnlyStart::folderThatCannotBeWritten_data()
{
    QTest::addColumn<int>("confinement");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("words"); // the cause as the box says it
    QTest::addColumn<bool>("personal"); // the folder holds the personal catalogue

    for (const bool personal : {false, true}) {
        const char* which = personal ? "with" : "without";
        QTest::addRow("read-only folder, %s wdsj.edb", which)
            << int(Confinement::NoPermission) << EACCES << QString("没有权限") << personal;
        QTest::addRow("full file system, %s wdsj.edb", which)
            << int(Confinement::FullFileSystem) << ENOSPC << QString("磁盘空间不足") << personal;
    }
}

void TestReadOnlyStart::folderThatCannotBeWritten()
{
    QFETCH(int, confinement);
    QFETCH(int, error);
    QFETCH(QString, words);
    QFETCH(bool, personal);
    if (const QString why = fixture::confinementUnavailable(Confinement(confinement));
        !why.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    bool made =
        MainWindowHarness::makeCatalogue("data", {{"甲类", "甲一", "甲料"}, {"乙类", "乙一"}}) &&
        MainWindowHarness::makeCatalogue("xksj", {{"鸡蛋", "豆浆", "说法"}});
    if (personal)
        made =
            made && MainWindowHarness::makeCatalogue(
                        "wdsj", {{"我的类", "我的一"}, {"我的类", "我的二"}, {"我的类", "我的三"}});
    QFile ini("slxt.ini");
    made = made && ini.open(QIODevice::WriteOnly) && ini.write("[zxbb]\r\nrjbb=2.381\r\n") > 0;
    ini.close();
    QDir::setCurrent(old);
    QVERIFY(made);

    const fixture::ConfinedRun run = fixture::runConfined(
        Confinement(confinement), dir.path(),
        {"--confined-start", QString::fromLocal8Bit(std::strerror(error)), words,
         personal ? "1" : "0"});
    QVERIFY2(run.started && run.exitCode == 0, run.output.constData());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--confined-start") == 0) {
        ConfinedStart child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            std::strcmp(argv[4], "1") == 0);
        return QTest::qExec(&child, QStringList{QApplication::applicationFilePath()});
    }
    TestReadOnlyStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestReadOnlyStart.moc"
