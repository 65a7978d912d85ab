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
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

AboutWindow::AboutWindow(QWidget* owner) : QWidget(owner, ui::ownedWindow)
{
    ui::setUpSecondaryWindow(this, "AboutWindow", "关于Vandrel", {50, 50, 382, 250});

    // The version keeps its place under the name by its leading spaces; the
    // other lines stand centred across the window.
    QLabel* name = ui::label(this, "标签1", {0, 0, 376, 80}, "Vandrel 家庭食疗");
    name->setFont(songTi(32, true));
    ui::label(this, "标签2", {0, 80, 384, 24}, QString(10, QLatin1Char(' ')) + "V 2.381")
        ->setFont(songTi(24, true));
    ui::label(this, "标签6", {0, 104, 376, 32}, {});
    QLabel* author = ui::label(this, "标签3", {0, 136, 376, 16}, "作者：Vandrel 开发组");
    QLabel* mail = ui::label(this, "标签4", {-8, 152, 384, 16},
                             "电子邮件：feedback@vandrel.example（示例地址）");
    QLabel* copyright =
        ui::label(this, "标签5", {0, 168, 376, 16}, "版权所有 © 2026 Vandrel 开发组");
    copyright->setFont(songTi(19, false));
    for (QLabel* centred : {name, author, mail, copyright})
        centred->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    ui::label(this, "标签7", {0, 184, 376, 48}, {});
}
