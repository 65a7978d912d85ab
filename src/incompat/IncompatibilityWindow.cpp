/*
 * Shows the table of food pairs one record at a time, with paging and a two-step search. The
 * buttons that page or search first call haveTable(), which reopens a closed table at the record
 * shown before; then the table's position moves, showRecord() fills the boxes and
 * refreshPosition() the status bar. m_shownRecord ties the boxes to the table: a search that finds
 * nothing returns there. Closing also puts the main window back on its main catalogue, and is
 * refused when that window's panel may not be cleared.
 */
#include "IncompatibilityWindow.h"

#include "Boxes.h"
#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "CategoryTree.h"
#include "Controls.h"
#include "Dialogs.h"
#include "FailureCause.h"
#include "CatalogueHandle.h"
#include "StatusBar.h"
#include "Text.h"
#include "TextMatch.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

const std::string table(catalogues::incompatibilityAlias);
// Status bar parts count from 0 in the order the constructor adds them: part 1 follows the
// position caption, part 5 the caption of the total. Adding a part before them shifts both
// numbers.
constexpr int positionPart = 1;
constexpr int countPart = 5;

const QString notFound = QStringLiteral("未找到指定的食物名称！");

QLineEdit* blueBox(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* box = ui::place<QLineEdit>(parent, name, geometry);
    QPalette blue = box->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    box->setPalette(blue);
    return box;
}

} // namespace

IncompatibilityWindow::IncompatibilityWindow(Browsing& main, HandleRegistry& handles,
                                             QWidget* owner)
    : QWidget(owner, ui::ownedWindow), m_main(main), m_table(&handles)
{
    ui::setUpSecondaryWindow(this, "IncompatibilityWindow", "食物相克", {50, 50, 364, 318});
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(254, 216, 254));
    setPalette(background);
    setAutoFillBackground(true);

    QGroupBox* queryGroup = ui::group(this, "分组框1", {16, 8, 328, 48}, "请输入所查询食物名称：");
    ui::label(queryGroup, "标签1", {8, 21, 64, 16}, "食物名称：");
    m_query = ui::place<QLineEdit>(queryGroup, "编辑框1", {64, 16, 128, 24});
    m_search = ui::button(queryGroup, "按钮1", {200, 17, 58, 20}, "查询");
    m_continue = ui::button(queryGroup, "按钮4", {264, 17, 58, 20}, "继续查询");

    QGroupBox* recordGroup = ui::group(this, "分组框2", {16, 72, 328, 160}, "食物相克内容：");
    ui::label(recordGroup, "标签2", {16, 21, 64, 16}, "相克食物：");
    m_food = blueBox(recordGroup, "编辑框2", {88, 16, 96, 24});
    ui::label(recordGroup, "标签3", {192, 16, 24, 24}, "与");
    m_other = blueBox(recordGroup, "编辑框3", {216, 16, 96, 24});
    ui::label(recordGroup, "标签4", {16, 48, 96, 16}, "相克相关内容：");
    m_remarks = ui::memoBox(recordGroup, "编辑框4", {16, 64, 296, 88});
    QPalette blue = m_remarks->palette();
    blue.setColor(QPalette::Text, Qt::blue);
    m_remarks->setPalette(blue);

    QPushButton* first = ui::button(this, "按钮2", {32, 240, 72, 24}, "回到首条");
    QPushButton* previous = ui::button(this, "按钮5", {104, 240, 72, 24}, "上一条");
    QPushButton* next = ui::button(this, "按钮6", {176, 240, 72, 24}, "下一条");
    QPushButton* quitButton = ui::button(this, "按钮3", {248, 240, 72, 24}, "退出");

    m_status = ui::place<ui::StatusBar>(this, "状态条1", {0, 273, 358, 20});
    m_status->addPart(110, QStringLiteral("当前食物相克为第："));
    m_status->addPart(30);
    m_status->addPart(20, QStringLiteral("条"));
    m_status->addPart(50);
    m_status->addPart(100, QStringLiteral("食物相克总共为："));
    m_status->addPart(30);
    m_status->addPart(20, QStringLiteral("条"));

    connect(first, &QPushButton::clicked, this, &IncompatibilityWindow::goFirst);
    connect(previous, &QPushButton::clicked, this, &IncompatibilityWindow::goPrevious);
    connect(next, &QPushButton::clicked, this, &IncompatibilityWindow::goNext);
    connect(m_search, &QPushButton::clicked, this, &IncompatibilityWindow::search);
    connect(m_continue, &QPushButton::clicked, this, &IncompatibilityWindow::continueSearch);
    connect(quitButton, &QPushButton::clicked, this, &IncompatibilityWindow::quit);
    // Enter searches: 查询, or 继续查询 once 查询 is greyed.
    connect(m_query, &QLineEdit::returnPressed, this, [this] {
        if (m_search->isEnabled())
            search();
        else if (m_continue->isEnabled())
            continueSearch();
    });
    // The table may have been replaced meanwhile (a restore): shown afresh.
    m_table.setReopened([this](bool opened) {
        // When reopening fails, the boxes keep what they showed.
        if (opened)
            showTable();
    });
}

QList<QWidget*> IncompatibilityWindow::textBoxes() const
{
    return {m_query, m_food, m_other, m_remarks};
}

// Starts with 查询 enabled and 继续查询 greyed, as there is no search to continue yet. After a failed
// opening the window stays usable, because the buttons try again through haveTable().
void IncompatibilityWindow::onCreated()
{
    if (!m_table.open(table)) {
        reportOpenFailure();
        return;
    }
    m_continue->setEnabled(false);
    m_search->setEnabled(true);
    showTable();
}

// The result can be ignored: haveTable() has already reported a failure and, on success, shown the
// record.
void IncompatibilityWindow::onBroughtForward()
{
    haveTable();
}

// A table that had to be reopened is first shown at its former record, then moved to the one asked
// for.
void IncompatibilityWindow::showPair(int record)
{
    if (!haveTable())
        return;
    m_table.goTo(record);
    showRecord();
    refreshPosition();
}

// Call it straight after a failed open(), as the details come from the table's own fileError().
void IncompatibilityWindow::reportOpenFailure()
{
    ui::Dialogs::message(
        this, QStringLiteral("数据库打开错误，请重新启动软件，若有什么问题请致信于作者！！"),
        ui::Dialogs::Plain, {},
        store::tellCauses(QString::fromStdString(table + ".edb：" + m_table.fileError()))
            .details());
}

// Makes sure the table is open before anything moves in it. An open table is left as it is,
// position and boxes included; a false result means the user has already seen the message, so
// callers just return.
bool IncompatibilityWindow::haveTable()
{
    if (m_table.isOpen())
        return true;
    if (!m_table.open(table)) {
        reportOpenFailure();
        return false;
    }
    // The record shown before, or the first for a table never shown.
    if (m_shownRecord > 0)
        m_table.goTo(m_shownRecord);
    // The whole display is refreshed, as the total may have changed while the table was closed.
    showTable();
    return true;
}

// The one place that writes the total, so a path that opens the table has to come through here.
void IncompatibilityWindow::showTable()
{
    showRecord();
    refreshPosition();
    m_status->setPartText(countPart, QString::number(m_table.recordCount()));
}

void IncompatibilityWindow::showRecord()
{
    showText(m_food, m_table.readField(catalogues::pairFoodField));
    showText(m_other, m_table.readField(catalogues::pairOtherFoodField));
    showText(m_remarks, m_table.readField(catalogues::pairRemarkField));
    // 0 stands for no record, as in an empty table; haveTable() then skips the jump and stays
    // where open() put it.
    m_shownRecord = m_table.isBeforeFirst() || m_table.isAfterLast() ? 0 : m_table.recordNumber();
}

void IncompatibilityWindow::refreshPosition()
{
    m_status->setPartText(positionPart, QString::number(m_table.recordNumber()));
}

// Trimmed, so a query of nothing but spaces counts as empty and is turned down before the table
// moves.
std::string IncompatibilityWindow::query() const
{
    return std::string(text::trimmed(text::fromQString(m_query->text())));
}

void IncompatibilityWindow::emptyQuery()
{
    ui::Dialogs::message(this, QStringLiteral("请输入欲寻找食物相克名称！"), ui::Dialogs::Error,
                         QStringLiteral("错误"));
}

// From the current record on, the first record whose food `field` matches;
// a miss leaves the position where the search started.
bool IncompatibilityWindow::findFood(int field, const std::string& wanted)
{
    // Records count from 1, which leaves 0 free to mean no match. The search includes the current
    // record, so the caller decides the start by positioning the table first.
    const int hit = m_foods[field].find(m_table, field, text::SearchQuery(wanted, true, true),
                                        m_table.recordNumber());
    if (hit != 0)
        m_table.goTo(hit);
    return hit != 0;
}

void IncompatibilityWindow::goFirst()
{
    if (!haveTable())
        return;
    m_table.first();
    showRecord();
    refreshPosition();
}

void IncompatibilityWindow::goPrevious()
{
    if (!haveTable())
        return;
    // On record 1 the step is skipped, so the position can't run off the front.
    if (m_table.recordNumber() > 1) {
        m_table.skip(-1);
        showRecord();
    }
    refreshPosition();
}

void IncompatibilityWindow::goNext()
{
    if (!haveTable())
        return;
    // With 3 records shown to the end, 3 < 3 fails and the last one stays.
    if (m_table.recordNumber() < m_table.recordCount()) {
        m_table.skip(1);
        showRecord();
    }
    refreshPosition();
}

void IncompatibilityWindow::search()
{
    if (!haveTable())
        return;
    // The buttons swap before the query is checked; an empty one gives 查询 back. Otherwise 查询 stays
    // greyed, hit or miss, and the next Enter goes to continueSearch().
    m_continue->setEnabled(true);
    m_search->setEnabled(false);
    const std::string wanted = query();
    if (wanted.empty()) {
        emptyQuery();
        m_search->setEnabled(true);
        return;
    }
    // The first food is tried through the whole table before the second. A match on the first food
    // in record 40 therefore wins over one on the second food in record 3.
    m_table.first();
    bool found = findFood(catalogues::pairFoodField, wanted);
    if (!found) {
        m_table.first();
        found = findFood(catalogues::pairOtherFoodField, wanted);
    }
    if (found) {
        showRecord();
        refreshPosition();
    } else {
        // The position stays on the record shown, so that paging goes on from it.
        m_table.goTo(m_shownRecord);
        ui::Dialogs::message(this, notFound, ui::Dialogs::Information);
    }
}

void IncompatibilityWindow::continueSearch()
{
    if (!haveTable())
        return;
    m_continue->setEnabled(true);
    const std::string wanted = query();
    if (wanted.empty()) {
        emptyQuery();
        return;
    }
    // One past the current record: from record 7 the search begins at 8. Without the step, the
    // record just found would match again.
    const int start = m_table.recordNumber() + 1;
    m_table.goTo(start);
    if (findFood(catalogues::pairFoodField, wanted)) {
        showRecord();
        // Enabled again after a hit, so that a new query can be started from the top without first
        // using up the matches.
        m_search->setEnabled(true);
        refreshPosition();
        return;
    }
    m_table.goTo(start);
    if (findFood(catalogues::pairOtherFoodField, wanted)) {
        showRecord();
        refreshPosition();
        m_search->setEnabled(true);
        return;
    }
    // The table was moved to the start of the search while the boxes kept the old record; going
    // back makes paging continue from what is shown.
    m_table.goTo(m_shownRecord);
    ui::Dialogs::message(this, notFound, ui::Dialogs::Information);
    // The run of matches is over, so the buttons return to their first state and the next search
    // begins at the first record.
    m_continue->setEnabled(false);
    m_search->setEnabled(true);
}

// close() runs closeEvent() before it returns, so the main window is already on the main catalogue
// when it is switched on to foods(). A refused close returns false and leaves the main window
// alone.
void IncompatibilityWindow::quit()
{
    if (close())
        switchCatalogue(m_main, catalogues::foods());
}

void IncompatibilityWindow::closeEvent(QCloseEvent* event)
{
    // A close event that comes after an accepted one goes straight through, without asking about
    // the panel or switching the main window again.
    if (m_closed)
        return QWidget::closeEvent(event);
    // The main window is put on the main catalogue; text typed into its
    // panel that the user keeps keeps this window open as well.
    if (!mayClearPanel(m_main)) {
        // An ignored event makes close() return false, which quit() relies on. Nothing has been
        // changed at this point, so the window carries on with its table open.
        event->ignore();
        return;
    }
    // Set before the switch, so a close event arriving during it takes the short way out above.
    m_closed = true;
    m_table.close();
    switchCatalogue(m_main, catalogues::mainCatalogue());
    buildCategoryTree(m_main.store, *m_main.controls.tree);
    QWidget::closeEvent(event);
}
