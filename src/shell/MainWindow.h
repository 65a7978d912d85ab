#pragma once

#include "MainControls.h"
#include "Zoom.h"

#include <QMainWindow>
#include <initializer_list>
#include <vector>

class QMenu;
class QScrollArea;
class QWidget;

// The program's only main window. It builds its controls at their layout
// places, each named by its layout name, and holds no catalogue logic: the
// handlers are connected from outside through controls().
//
// It opens at its designed size. Made larger, the extra room goes to the tree
// and to the text boxes of the panels; made smaller than the design (a small
// screen, a high scale factor), its client area scrolls.
class MainWindow final : public QMainWindow
{
    Q_OBJECT

public:
    using Controls = MainControls;

    // The client area below the menu bar; every control lies inside it.
    static constexpr int clientWidth = 794;
    static constexpr int clientHeight = 520;

    explicit MainWindow(QWidget* parent = nullptr);

    const Controls& controls() const { return m_controls; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    // The size of the text in the reading boxes: the panels' boxes follow it,
    // and so do those of the windows the main window opens.
    ui::Zoom& zoom() { return m_zoom; }

    // Brings back the size and maximized state of the last run, and keeps them
    // when the window closes. The window always fits the screen's free area.
    void keepGeometryAcrossStarts();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    QMenu* addMenu(const QString& title, std::initializer_list<const char*> items);
    void buildMainToolBar(QWidget* client);
    void buildNavigationBar(QWidget* client);
    void buildSearchGroup(QWidget* client);
    void buildEditToolBar(QWidget* client);
    void buildFoodPanel(QWidget* client);
    void buildRecipePanel();
    void setReadingTabOrder();
    void rememberGrowth();
    void spreadExtraRoom(QSize extra);
    void fitIntoAvailableArea();

    // How a control follows the client area's extra room: its designed place,
    // shifted right by the extra width or widened by it, and for the text
    // boxes of a panel, their share of the extra height.
    struct Growth
    {
        QWidget* widget = nullptr;
        QRect design = {};
        bool followsRight = false;
        bool widens = false;
        bool heightens = false; // by the whole extra height
        // A panel's memo rows share the extra height by their designed
        // heights; a row moves down by the shares of the rows above it.
        int rowsAbove = 0; // designed height of the memo rows above
        int rowHeight = 0; // designed height of the row's box; 0 for its label
        int rowsTotal = 0; // of all the panel's memo rows; 0 outside them
    };

    Controls m_controls;
    ui::Zoom m_zoom;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_client = nullptr;
    std::vector<Growth> m_growth;
    QSize m_extra;
    bool m_styleReleased = false;
    bool m_keepsGeometry = false;
};
