/*
 * Shows the day's entries with their food totals and warnings, and lets the user open, remove,
 * clear, print or export them. The plan belongs to the caller; refresh() has m_reader turn its
 * entries into Contents, and display() puts these into the boxes when they differ from the last
 * ones. Rows of the list stand in the order of the plan's entries, so a row number serves as the
 * index for opening and removing. Changes go to the plan first, then a write error is reported,
 * then refresh() brings the list up to date.
 */
#include "MealPlanWindow.h"

#include "Controls.h"
#include "Dialogs.h"
#include "FailureCause.h"
#include "Text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QPlainTextEdit* readingBox(QWidget* parent, const QString& name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setTabChangesFocus(true);
    return box;
}

QLabel* captionFor(QWidget* parent, const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// setPlainText puts the cursor and the scroll position back to the start, so text that hasn't
// changed is left alone.
void setTextKeepingPlace(QPlainTextEdit* box, const QStringList& lines)
{
    const QString text = lines.join(QLatin1Char('\n'));
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

} // namespace

void reportWriteError(QWidget* parent, const mealplan::MealPlan& plan)
{
    if (plan.writeError().empty())
        return;
    // The two texts come in different encodings: the file name is UTF-8, the write error is in the
    // system's local 8-bit encoding.
    ui::Dialogs::message(
        parent, QStringLiteral("今日菜单无法保存！"), ui::Dialogs::Error, QStringLiteral("错误"),
        store::tellCauses(QString::fromUtf8(mealplan::fileName) + QStringLiteral("：") +
                          QString::fromLocal8Bit(plan.writeError()))
            .details());
}

MealPlanWindow::MealPlanWindow(mealplan::MealPlan& plan, HandleRegistry& handles, QWidget* owner)
    : QWidget(owner, ui::ownedWindow), m_plan(plan), m_reader(handles)
{
    ui::setUpSecondaryWindow(this, "MealPlanWindow", "今日菜单", {60, 60, 600, 525});
    // Its lists grow with the window, which may be made larger or smaller.
    setMinimumSize(360, 300);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("entryList"));
    m_list->setHeaderLabels(
        {QStringLiteral("数据库"), QStringLiteral("分类"), QStringLiteral("名称")});
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 130);
    m_list->setColumnWidth(1, 150);
    m_remove = button(this, QStringLiteral("removeButton"), QStringLiteral("移除"));
    m_clear = button(this, QStringLiteral("clearButton"), QStringLiteral("清空"));
    m_totals = readingBox(this, QStringLiteral("totalsBox"));
    m_warnings = readingBox(this, QStringLiteral("warningsBox"));
    QPushButton* print = button(this, QStringLiteral("printButton"), QStringLiteral("打印"));
    QPushButton* save = button(this, QStringLiteral("exportButton"), QStringLiteral("导出文本…"));

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(m_remove);
    listButtons->addWidget(m_clear);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(m_list, 1);
    listRow->addLayout(listButtons);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(print);
    bottom->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(captionFor(this, QStringLiteral("已选条目："), m_list));
    layout->addLayout(listRow, 3);
    layout->addWidget(captionFor(this, QStringLiteral("原料合计："), m_totals));
    layout->addWidget(m_totals, 3);
    layout->addWidget(captionFor(this, QStringLiteral("相克提示："), m_warnings));
    layout->addWidget(m_warnings, 2);
    layout->addLayout(bottom);

    // Delete removes the entry chosen while the list has the keyboard.
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::activated, this, &MealPlanWindow::openChosen);
    connect(m_remove, &QPushButton::clicked, this, &MealPlanWindow::removeChosen);
    connect(m_clear, &QPushButton::clicked, this, &MealPlanWindow::clearAll);
    connect(print, &QPushButton::clicked, this, [this] {
        // Printing starts from a fresh reading, so the preview matches the catalogues even if the
        // list was out of date.
        refresh();
        emit printRequested(QByteArray::fromStdString(mealplan::compose(m_contents)));
    });
    connect(save, &QPushButton::clicked, this, &MealPlanWindow::exportText);
    m_reader.setReopened([this] { refreshSoon(); });
}

void MealPlanWindow::onCreated()
{
    fitIntoScreen();
    refresh();
    m_list->setFocus(Qt::OtherFocusReason);
    // display() chooses no row when none was chosen before, so the first one is chosen here, after
    // the refresh.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void MealPlanWindow::fitIntoScreen()
{
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    const QRect area = shownOn->availableGeometry();
    // The desktop's frame is known only once the window is shown.
    const QSize frame = frameGeometry().size() - size();
    // With a free area of 800 x 500 and a frame of 10 x 30, a 600 x 525 window becomes 600 x 470.
    // The minimum size is applied last and wins on a smaller screen.
    resize(size().boundedTo(area.size() - frame).expandedTo(minimumSize()));
    move(ui::insideArea(frameGeometry(), area));
}

void MealPlanWindow::onBroughtForward()
{
    refresh();
}

bool MealPlanWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Delete)) {
        removeChosen();
        // Consumed, so that the tree doesn't handle the key as well.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ActivationChange comes when the window loses activation too, and then nothing is read.
void MealPlanWindow::changeEvent(QEvent* event)
{
    // Back from the main window, where entries may have been changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refresh();
    QWidget::changeEvent(event);
}

void MealPlanWindow::refreshSoon()
{
    if (m_refreshWaits)
        return;
    m_refreshWaits = true;
    // The flag is cleared before refreshing, so a reopening reported meanwhile queues another
    // refresh rather than being dropped. With this as its context, the timer does nothing once the
    // window is destroyed.
    QTimer::singleShot(0, this, [this] {
        m_refreshWaits = false;
        refresh();
    });
}

QList<QWidget*> MealPlanWindow::textBoxes() const
{
    return {m_list, m_totals, m_warnings};
}

void MealPlanWindow::refresh()
{
    mealplan::Contents contents = m_reader.read(m_plan.entries());
    // Empty contents equal the initial m_contents; without m_shownOnce an empty plan would not
    // reach display(), and the two buttons would stay enabled.
    if (m_shownOnce && contents == m_contents)
        return;
    m_shownOnce = true;
    m_contents = std::move(contents);
    display(m_contents);
}

void MealPlanWindow::display(const mealplan::Contents& contents)
{
    // Read before clear() drops the current item. With the last of five rows removed, chosen is 4
    // and min(4, 3) picks the new last row; with -1 nothing is chosen.
    const int chosen = chosenRow();
    m_list->clear();
    QList<QTreeWidgetItem*> items;
    for (const mealplan::Contents::Row& row : contents.rows) {
        auto* item = new QTreeWidgetItem(
            QStringList{row.catalogue, row.category, row.name + mealplan::stateNote(row.state)});
        if (row.state != mealplan::Contents::State::Found) {
            for (int column = 0; column < 3; ++column)
                item->setForeground(column, palette().brush(QPalette::Disabled, QPalette::Text));
        }
        items << item;
    }
    m_list->addTopLevelItems(items);
    if (!items.isEmpty() && chosen >= 0)
        m_list->setCurrentItem(items.value(std::min<int>(chosen, int(items.size()) - 1)));
    setTextKeepingPlace(m_totals, contents.totals);
    setTextKeepingPlace(m_warnings, contents.warnings);
    m_remove->setEnabled(!items.isEmpty());
    m_clear->setEnabled(!items.isEmpty());
}

int MealPlanWindow::chosenRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void MealPlanWindow::openChosen()
{
    const int row = chosenRow();
    const std::vector<mealplan::Entry>& entries = m_plan.entries();
    // The plan can be changed from outside this window, so the row may lie past its end until the
    // next refresh.
    if (row < 0 || row >= int(entries.size()))
        return;
    const mealplan::Entry& entry = entries[std::size_t(row)];
    // Looks the entry up again now, since the catalogue may have changed after the list was
    // filled; 0 means no record, which is also the answer for a catalogue that can't be read.
    const int record = m_reader.recordOf(entry);
    if (record == 0) {
        // Gone since it was chosen: the list says so.
        refresh();
        ui::Dialogs::message(this, QStringLiteral("该条目已不在目录中！"),
                             ui::Dialogs::Information);
        return;
    }
    emit openEntry(QString::fromStdString(entry.alias), record);
}

// The button and the Delete key both end here, the key even when the list is empty; chosenRow() is
// then -1.
void MealPlanWindow::removeChosen()
{
    const int row = chosenRow();
    if (row < 0)
        return;
    m_plan.remove(row);
    reportWriteError(this, m_plan);
    refresh();
}

void MealPlanWindow::clearAll()
{
    if (m_plan.entries().empty())
        return;
    // No is the default answer, so Enter pressed by habit clears nothing.
    if (ui::Dialogs::message(this, QStringLiteral("确实要清空今日菜单吗？"),
                             ui::Dialogs::YesNo | ui::Dialogs::DefaultNo,
                             QStringLiteral("注意！")) != ui::Dialogs::Yes)
        return;
    m_plan.clear();
    reportWriteError(this, m_plan);
    refresh();
}

void MealPlanWindow::exportText()
{
    refresh();
    QString path;
    if (!ui::Dialogs::saveFileName(this, QStringLiteral("导出文本"), QStringLiteral("今日菜单.txt"),
                                   QStringLiteral("文本文件 (*.txt)"), path))
        return;
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure at any
    // of the three steps leaves an existing file as it was.
    QSaveFile file(path);
    // compose() returns GBK, so the text is decoded before being written as UTF-8.
    const QByteArray utf8 = text::toQString(mealplan::compose(m_contents)).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(utf8) != utf8.size() || !file.commit())
        ui::Dialogs::message(
            this, QStringLiteral("导出文本失败！"), ui::Dialogs::Error, QStringLiteral("错误"),
            store::tellCauses(path + QStringLiteral("：") + file.errorString()).details());
}
