#pragma once

#include "Browsing.h"
#include "CatalogueHandle.h"
#include "SearchIndex.h"

#include <QList>
#include <QWidget>

#include <string>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ui {
class StatusBar;
}

// 食物相克: pages through and searches the incompatibility table, a pair of
// foods per record, through a handle of its own beside the main window's
// catalogue. A restore or a clearing closes the table and opens it again on
// the record shown; a table that could not be opened is tried again when the
// window is next used or brought forward. Closing the window closes the
// table and puts the main window on the main catalogue; 退出 then puts it on
// the foods catalogue.
class IncompatibilityWindow final : public QWidget
{
    Q_OBJECT

public:
    // `main` is what the main window's handlers work on; the table's handle
    // joins `handles`. The window is owned by `owner` and deletes itself when
    // closed.
    IncompatibilityWindow(Browsing& main, HandleRegistry& handles, QWidget* owner);

    // The created event: opens the table and shows its first record.
    void onCreated();
    // Brought forward by its open command: tries again to open a table that
    // could not be opened.
    void onBroughtForward();
    // Shows pair `record` of the table, as paging to it would.
    void showPair(int record);
    // The boxes whose text follows the program's text size.
    QList<QWidget*> textBoxes() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Whether the table is open, opening it on the record shown when it is
    // not; false, having said so, when it can't be opened.
    bool haveTable();
    // Shows the record the table stands on, and how many there are.
    void showTable();
    void reportOpenFailure();
    void showRecord();
    void refreshPosition();
    bool findFood(int field, const std::string& query);
    std::string query() const;
    void emptyQuery();

    void goFirst();
    void goPrevious();
    void goNext();
    void search();
    void continueSearch();
    void quit();

    Browsing& m_main;
    CatalogueHandle m_table;
    QLineEdit* m_query = nullptr;        // 编辑框1
    QPushButton* m_search = nullptr;     // 按钮1 查询
    QPushButton* m_continue = nullptr;   // 按钮4 继续查询
    QLineEdit* m_food = nullptr;         // 编辑框2
    QLineEdit* m_other = nullptr;        // 编辑框3
    QPlainTextEdit* m_remarks = nullptr; // 编辑框4
    ui::StatusBar* m_status = nullptr;   // 状态条1
    SearchIndex m_foods[3]; // by field: the first and the second food
    int m_shownRecord = 0;  // the record the boxes show; 0 for none
    bool m_closed = false;
};
