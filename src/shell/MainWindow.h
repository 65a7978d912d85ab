#pragma once

#include "MainControls.h"

#include <QMainWindow>

#include <initializer_list>

class QMenu;
class QWidget;

// The program's only main window. It builds its controls at their layout
// places, each named by its layout name, and holds no catalogue logic: the
// handlers are connected from outside through controls().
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

protected:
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

    Controls m_controls;
    bool m_styleReleased = false;
};
