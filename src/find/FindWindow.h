#pragma once

#include "EntryTexts.h"
#include "FullTextSearcher.h"
#include "HintLines.h"

#include <QWidget>
#include <string>
#include <vector>

class FoundModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTextBrowser;
class QTreeView;
struct ProgramState;

// 全文查询: finds entries by any of their texts, as the user types. Every word
// of the query must match somewhere in the same entry: categories and names
// as the main window's 查询 matches (pinyin included), the other texts by
// their characters. It searches all four catalogues and the incompatibility
// table, or only the catalogue the main window shows. The list shows each
// entry found with the hit in context, the preview below it the whole entry
// with every hit marked; Enter or a double click opens the entry in the main
// window (a pair in the 食物相克 window), and the window stays open.
//
// The window is made once and hidden when closed, so that it keeps its query,
// its results and the one selected for the next time; its place and size are
// kept in the user's settings. It stays above the main window, and keeps the
// keyboard when it opens an entry there.
class FindWindow final : public QWidget
{
    Q_OBJECT

public:
    // Reads found entries through handles that join `handles`.
    FindWindow(const ProgramState& state, HandleRegistry& handles, QWidget* owner);

    // Shows the window, or brings it forward, with the query box focused and
    // its text selected; searches again, so that changes made meanwhile show,
    // and selects the entry selected before when it is still found.
    void bringUp();
    // The result list and the preview: their text follows the program's
    // text size.
    QList<QWidget*> textBoxes() const;

signals:
    // Asks the main window to show record `record` of catalogue `alias`.
    void openEntry(const QString& alias, int record);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Remembers the window's place and size for the next time, this run or
    // the next.
    void hideEvent(QHideEvent* event) override;

private:
    // Where the window was left, or the middle of the screen the first time;
    // always whole inside the screen's free area.
    void placeOnScreen();
    void search();
    void onFound(const FullTextSearcher::Found& found);
    void onPreparing(const QString& alias, int done, int total);
    void showPreview();
    void openCurrent();
    // The catalogues in the scope chosen, in result order.
    std::vector<std::string> scope() const;
    // Whether the files searched are still as they were searched.
    bool isCurrent(const FullTextSearcher::Found& found) const;

    const ProgramState& m_state;
    EntryTexts m_texts;
    FullTextSearcher m_searcher;
    FoundModel* m_model = nullptr;
    QLineEdit* m_query = nullptr;
    QComboBox* m_scope = nullptr;
    QLabel* m_count = nullptr;
    QProgressBar* m_progress = nullptr;
    QTreeView* m_results = nullptr;
    QTextBrowser* m_preview = nullptr;

    int m_latest = 0; // the newest request; an older one's result is dropped
    std::vector<std::string> m_latestScope;
    // The entry to select again when the next results come in.
    std::string m_keptAlias;
    int m_keptRecord = 0;

    HintLines m_hints;
};
