/*
 * Shows a fixed text in a read-only box above one button that closes the window. Everything is set
 * up in the constructor, and no result is passed back to the owner.
 */
#include "TermsWindow.h"

#include "Controls.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// A literal without \n at its end runs on into the next as one paragraph; decoded as UTF-8 when
// shown.
const char* const terms =
    "Vandrel 家庭食疗 使用许可协议\n"
    "\n"
    "一、本软件供个人免费使用，可自由复制和分发，但不得出售，也不得修改后冒用本软件之名发布。\n"
    "\n"
    "二、软件中的食疗方、食物资料和食物相克说法仅供日常饮食参考，其中食物相克多为民间说法，"
    "均不能代替医生的诊断和治疗；身体不适时请及时就医。\n"
    "\n"
    "三、软件按现状提供，作者不对使用本软件及其资料所产生的任何后果承担责任。"
    "请定期使用“数据备份”保存您自己的数据。";

} // namespace

TermsWindow::TermsWindow(QWidget* owner) : QWidget(owner, ui::ownedWindow)
{
    ui::setUpSecondaryWindow(this, "TermsWindow", "许可协议", {50, 50, 446, 362});

    QPlainTextEdit* text = ui::memoBox(this, "编辑框1", {8, 8, 424, 288});
    text->setPlainText(QString::fromUtf8(terms));
    // The terms are read, not edited.
    text->setReadOnly(true);
    QPushButton* agree = ui::button(this, "按钮1", {184, 304, 56, 24}, "同意");
    connect(agree, &QPushButton::clicked, this, &QWidget::close);
}
