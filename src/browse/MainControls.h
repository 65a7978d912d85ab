#pragma once

#include <QString>

#include <array>
#include <map>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace ui {
class PictureButton;
class ToolBar;
class TreeView;
} // namespace ui

// The main window's controls that the handlers work on, by their layout names.
struct MainControls
{
    ui::TreeView* tree = nullptr;                   // 树型框1
    std::array<ui::PictureButton*, 5> navButtons{}; // [k] = 图形按钮k, k = 1..4
    ui::ToolBar* mainToolBar = nullptr;             // 工具条1
    ui::ToolBar* editToolBar = nullptr;             // 工具条2
    QGroupBox* searchGroup = nullptr;               // 分组框1
    QGroupBox* foodPanel = nullptr;                 // 分组框2
    QGroupBox* recipePanel = nullptr;               // 分组框3
    QGroupBox* steppingGroup = nullptr;             // 分组框4
    QWidget* navigationBar = nullptr;               // 画板1
    QLineEdit* databaseBox = nullptr;               // 编辑框13
    QLineEdit* queryBox = nullptr;                  // 查询名称
    QPushButton* searchButton = nullptr;            // 按钮1
    QPushButton* foodSave = nullptr;                // 按钮2
    QPushButton* foodCancel = nullptr;              // 按钮3
    QPushButton* recipeSave = nullptr;              // 按钮4
    QPushButton* recipeCancel = nullptr;            // 按钮5
    QPushButton* previousButton = nullptr;          // 按钮6
    QPushButton* nextButton = nullptr;              // 按钮7
    std::array<QWidget*, 13> boxes{};               // [n] = 编辑框n, n = 1..12
    QLabel* mailLink = nullptr;                     // 超级链接框1; its text is the target
    QLabel* homePageLink = nullptr;                 // 超级链接框2; its text is the target
    std::map<QString, QAction*> menuActions;        // menu items by caption
    QMenu* printMenu = nullptr;                     // 打印
};
