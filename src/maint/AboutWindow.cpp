/*
 * Builds a fixed-size information window from labels at fixed pixel positions; all of its content
 * is set up in the constructor.
 */
#include "AboutWindow.h"

#include "Controls.h"

#include <QLabel>

namespace {

// 宋体 where the system has it; otherwise the nearest Chinese serif face.
QFont songTi(int pixels, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    // Sized in pixels rather than points because the labels sit in boxes measured in pixels: a
    // point size would follow the screen's DPI while the boxes kept their size.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

AboutWindow::AboutWindow(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("AboutWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt leaves this window out when it decides whether the last window has closed, so it can't
    // keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("关于Vandrel"));
    setGeometry(50, 50, 382, 250);
    setFixedSize(382, 250);

    ui::label(this, "标签1", {0, 0, 376, 80}, "Vandrel 家庭食疗")->setFont(songTi(32, true));
    ui::label(this, "标签2", {0, 80, 384, 24}, QString(10, QLatin1Char(' ')) + "V 2.381")
        ->setFont(songTi(24, true));
    ui::label(this, "标签6", {0, 104, 376, 32}, {});
    ui::label(this, "标签3", {0, 136, 376, 16}, "作者：Vandrel 开发组");
    ui::label(this, "标签4", {-8, 152, 384, 16}, "  电子邮件：feedback@vandrel.example（示例地址）");
    ui::label(this, "标签5", {0, 168, 376, 16}, "版权所有 © 2026 Vandrel 开发组")
        ->setFont(songTi(19, false));
    ui::label(this, "标签7", {0, 184, 376, 48}, {});
}
