#pragma once

#include "MealPlan.h"
#include "PlanReader.h"

#include <QByteArray>
#include <QWidget>

class HandleRegistry;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// Says, when the last change of `plan` could not be written to its file, so.
void reportWriteError(QWidget* parent, const mealplan::MealPlan& plan);

// 今日菜单: the entries chosen for a day's meals with the foods they name,
// added up, and the pairs of those foods the incompatibility table holds.
// The list is read afresh from the catalogues whenever it changes, the
// window is brought forward or activated, and after a restore or a clearing,
// so that it never shows texts the files no longer hold. Enter or a double
// click on an entry shows it in the main window; the window stays open.
class MealPlanWindow final : public QWidget
{
    Q_OBJECT

public:
    // Reads the catalogues through handles that join `handles`. The window is
    // owned by `owner` and deletes itself when closed.
    MealPlanWindow(mealplan::MealPlan& plan, HandleRegistry& handles, QWidget* owner);

    // The created event, and being brought forward by its open command: the
    // list as the files stand now.
    void onCreated();
    void onBroughtForward();
    // Reads the list again and shows it; keeps what is shown when nothing changed.
    void refresh();
    // The boxes whose text follows 放大字体 and 缩小字体.
    QList<QWidget*> textBoxes() const;

    // What the window shows now.
    const mealplan::Contents& contents() const { return m_contents; }

signals:
    // Asks the main window to show record `record` of catalogue `alias`.
    void openEntry(const QString& alias, int record);
    // Asks for the print preview of `composed` (GBK, CR LF between lines).
    void printRequested(const QByteArray& composed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Wholly inside the screen's free area, made smaller when it must be.
    void fitIntoScreen();
    void display(const mealplan::Contents& contents);
    // Refreshes once the events waiting now are handled: a restore opens
    // several handles again one by one.
    void refreshSoon();
    int chosenRow() const;
    void openChosen();
    void removeChosen();
    void clearAll();
    void exportText();

    mealplan::MealPlan& m_plan;
    mealplan::PlanReader m_reader;
    mealplan::Contents m_contents;
    bool m_shownOnce = false;
    bool m_refreshWaits = false;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
    QPlainTextEdit* m_totals = nullptr;
    QPlainTextEdit* m_warnings = nullptr;
};
