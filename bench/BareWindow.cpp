// The start-up floor: a bare Qt window with a menu bar and a tree, in the
// program's font, showing a few Chinese items; it ends as soon as it answers
// its first event.
#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QTreeWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    QMainWindow window;
    for (const char* title : {"文件", "在线咨询", "升级", "食物相克", "帮助"})
        window.menuBar()->addMenu(QString::fromUtf8(title))->addAction(QStringLiteral("退出"));
    auto* tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    auto* category = new QTreeWidgetItem(tree, {QStringLiteral("分类第1类")});
    for (int i = 1; i <= 20; ++i)
        new QTreeWidgetItem(category, {QStringLiteral("食疗%1").arg(i)});
    category->setExpanded(true);
    window.setCentralWidget(tree);
    window.resize(794, 540);
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
