/*
 * Composes a catalogue entry into one labelled text, shows it, and prints it or writes it to a
 * file. showEntry() and showComposed() both set m_text, a GBK string, and refresh the box from it.
 * Printing and saving start from m_text and not from the box, so code that changes the text must
 * set both.
 */
#include "PrintPreviewWindow.h"

#include "Browsing.h"
#include "Controls.h"
#include "Dialogs.h"
#include "FailureCause.h"
#include "CatalogueHandle.h"
#include "Text.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QTextDocument>

#include <array>
#include <utility>

namespace {

// The greeting: 28 spaces, the words, then a rule of 42 full-width equals signs.
std::string greeting()
{
    std::string rule;
    for (int i = 0; i < 42; ++i)
        rule += "＝";
    // The literals are UTF-8 while composed texts are GBK, so the whole greeting is converted
    // once, here.
    return text::utf8ToGbk(std::string(28, ' ') + "欢迎您使用Vandrel！\r\n" + rule + "\r\n");
}

// The labels of the fields in the order the panels show them, as the panel of
// each layout names them.
using Labels = std::array<const char*, catalogues::shownOrder.size()>;
// Position i in these lists and in `frames` belongs to shownOrder[i]; reordering one alone would
// put labels on the wrong fields.
constexpr Labels recipeLabels{"食疗名称", "食疗分类", "原料", "制作", "服法", "功效"};
constexpr Labels foodLabels{"食品名称", "食品分类", "营养成分", "营养分析", "食疗须知", "食疗小方"};

// What stands before and after each label: the line break and the spaces.
struct LabelFrame
{
    const char* before;
    const char* after;
};
// `after` follows the colon that compose() adds. At index 2 the frame puts the label on a new line
// and its field on the next; at index 5 the label is indented by two spaces.
constexpr std::array<LabelFrame, catalogues::shownOrder.size()> frames{
    {{"", ""}, {"\r\n", ""}, {"\r\n", "\r\n"}, {"\r\n", ""}, {"\r\n", ""}, {"\r\n  ", ""}}};

} // namespace

PrintPreviewWindow::PrintPreviewWindow(CatalogueHandle& store, QWidget* owner)
    : QWidget(owner, ui::ownedWindow), m_store(store)
{
    ui::setUpSecondaryWindow(this, "PrintPreviewWindow", "打印浏览", {50, 50, 579, 506});

    QPushButton* saveButton = ui::button(this, "按钮1", {320, 16, 72, 24}, "文本输出");
    QPushButton* printButton = ui::button(this, "按钮2", {400, 16, 72, 24}, "打印");
    ui::button(this, "按钮3", {488, 16, 64, 24}, {});
    QGroupBox* content = ui::group(this, "分组框1", {16, 48, 544, 416}, "打印内容：");
    m_box = ui::memoBox(content, "编辑框1", {8, 16, 528, 392});

    connect(saveButton, &QPushButton::clicked, this, &PrintPreviewWindow::saveAsText);
    connect(printButton, &QPushButton::clicked, this, &PrintPreviewWindow::print);
}

QList<QWidget*> PrintPreviewWindow::textBoxes() const
{
    return {m_box};
}

void PrintPreviewWindow::onCreated()
{
    showEntry(catalogues::Layout::Recipe, {});
}

void PrintPreviewWindow::showEntry(catalogues::Layout layout, const QStringList& notes)
{
    // Notes follow the entry after a blank line, one per line: two notes A and B add
    // "\r\n\r\nA\r\nB".
    m_text = compose(m_store, layout);
    if (!notes.isEmpty())
        m_text +=
            text::fromQString(QStringLiteral("\r\n\r\n") + notes.join(QStringLiteral("\r\n")));
    m_box->setPlainText(displayText(m_text));
}

void PrintPreviewWindow::showComposed(std::string composed)
{
    m_text = std::move(composed);
    m_box->setPlainText(displayText(m_text));
}

std::string PrintPreviewWindow::compose(CatalogueHandle& store, catalogues::Layout layout)
{
    // Any layout other than Food gets the recipe labels.
    const Labels& label = layout == catalogues::Layout::Food ? foodLabels : recipeLabels;
    // Each label in its frame, then its field as stored.
    std::string composed = greeting();
    for (std::size_t i = 0; i < catalogues::shownOrder.size(); ++i) {
        composed +=
            text::utf8ToGbk(frames[i].before + std::string(label[i]) + "：" + frames[i].after);
        // Appended without conversion, since stored fields are GBK like the rest of the string.
        composed += store.readField(catalogues::shownOrder[i]);
    }
    return composed;
}

void PrintPreviewWindow::printOn(QPrinter& printer) const
{
    QTextDocument document;
    // The window's font, not the box's: the text size chosen for reading on
    // the screen doesn't change the paper.
    document.setDefaultFont(font());
    document.setPlainText(displayText(m_text));
    document.print(&printer);
}

void PrintPreviewWindow::saveAsText()
{
    QString path;
    if (!ui::Dialogs::saveFileName(this, QStringLiteral("文本输出"), QStringLiteral("打印内容.txt"),
                                   QStringLiteral("文本文件 (*.txt)"), path))
        return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // export leaves an existing file of that name as it was.
    QSaveFile file(path);
    const QByteArray utf8 = text::toQString(m_text).toUtf8();
    // The checks run in order and stop at the first failure; a short write counts as one, and
    // commit() is then never reached.
    if (!file.open(QIODevice::WriteOnly) || file.write(utf8) != utf8.size() || !file.commit())
        ui::Dialogs::message(this, QStringLiteral("文本输出失败！"), ui::Dialogs::Error,
                             QStringLiteral("错误"),
                             store::tellCauses(path + QStringLiteral("：") + file.errorString())
                                 .details());
}

void PrintPreviewWindow::print()
{
    QPrinter printer;
    // Nothing is printed unless choosePrinter() returns true.
    if (ui::Dialogs::choosePrinter(this, printer))
        printOn(printer);
}
