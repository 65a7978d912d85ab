/*
 * Lays out a window of caption and value labels from one table, then fills the values from an ini
 * file and from the sizes of the database files. The constructor stores each value label in
 * m_values under its number, and onCreated() writes to those same numbers, so the table and
 * onCreated() must agree. Until onCreated() succeeds the values show the placeholder 标签.
 */
#include "SystemInfoWindow.h"

#include "Controls.h"
#include "Dialogs.h"
#include "IniFile.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace {

const QString iniName = QStringLiteral("slxt.ini");

// The supplied database files whose size is shown; the personal catalogue is
// not among them.
const char* const measuredFiles[] = {"data.edt", "data.edb", "slys.edt", "slys.edb",
                                     "swsj.edt", "swsj.edb", "xksj.edb"};

struct Row
{
    const char* caption;
    int captionNumber;
    int captionLeft;
    int captionWidth;
    // Index into m_values, which has 19 slots, so it must stay within 0 .. 18 and be used by one
    // row only. A number that onCreated() fills but no row carries would be a null pointer there.
    int valueNumber;
    int valueWidth;
};

// The order here is the order on screen; the label numbers have no part in it.
const Row rows[] = {
    {"Vandrel版本：", 1, 72, 104, 7, 112},
    {"数据库大小：", 3, 108, 68, 9, 112},
    {"家庭食疗数据库食疗数：", 4, 48, 128, 10, 112},
    {"家庭食物食疗总条数：", 5, 60, 116, 11, 112},
    {"家庭食疗药膳总条数：", 6, 60, 120, 12, 112},
    {"家庭食疗数据库更新时间：", 2, 36, 144, 8, 112},
    {"家庭食物食疗数据库更新时间：", 13, 12, 168, 14, 104},
    {"家庭食疗药膳数据库更新时间：", 15, 12, 176, 16, 104},
    {"食物相克数据库更新时间：", 17, 36, 144, 18, 112},
};

} // namespace

SystemInfoWindow::SystemInfoWindow(const QString& informationFile, QWidget* owner)
    : QWidget(owner, ui::ownedWindow), m_informationFile(informationFile)
{
    ui::setUpSecondaryWindow(this, "SystemInfoWindow", "Vandrel信息", {50, 50, 329, 230});

    // Nine rows of 16 starting at 8 end at 152, which leaves 24 free above the button at 176.
    // Another row still fits, a second one would touch it.
    int top = 8;
    for (const Row& row : rows) {
        ui::label(this, QStringLiteral("标签%1").arg(row.captionNumber),
                  {row.captionLeft, top, row.captionWidth, 16}, QString::fromUtf8(row.caption));
        m_values[row.valueNumber] =
            ui::label(this, QStringLiteral("标签%1").arg(row.valueNumber),
                      {200, top, row.valueWidth, 16}, QStringLiteral("标签"));
        top += 16;
    }
    QPushButton* ok = ui::button(this, "按钮1", {128, 176, 56, 24}, "确定");
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // A plain window has no default button of its own.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, ok,
                &QPushButton::click);
}

void SystemInfoWindow::onCreated()
{
    const QString source = QFileInfo(m_informationFile).isFile() ? m_informationFile : iniName;
    IniFile ini;
    // slxt.ini has to exist even when `source` is the other file. On failure the function returns
    // before any label is set, so the window never shows a half-filled mix.
    if (!QFileInfo(iniName).isFile() || !ini.read(source)) {
        ui::Dialogs::message(
            this,
            QStringLiteral(
                "读取系统文件错误，请检查是否有xt.xt文件存在或被修改。有什么问题请于作者联系！"),
            ui::Dialogs::Plain);
        return;
    }
    m_values[7]->setText(QStringLiteral("V") + ini.value("zxbb", "rjbb"));
    m_values[10]->setText(ini.value("sjkdx", "slsj"));
    m_values[11]->setText(ini.value("sjkdx", "swsj"));
    m_values[12]->setText(ini.value("sjkdx", "yssj"));
    m_values[8]->setText(ini.value("cjsj", "slsj"));
    m_values[14]->setText(ini.value("cjsj", "swsj"));
    m_values[16]->setText(ini.value("cjsj", "yssj"));
    m_values[18]->setText(ini.value("cjsj", "xksj"));

    std::uint64_t total = 0;
    for (const char* name : measuredFiles) {
        const QFileInfo file(QString::fromLatin1(name));
        total += file.isFile() ? static_cast<std::uint64_t>(file.size()) : 0; // missing: 0 bytes
    }
    // The bytes are summed first and divided once: two files of 600 bytes give 1KB, where rounding
    // each down would give 0KB.
    m_values[9]->setText(sizeText(total));
}

QString SystemInfoWindow::sizeText(std::uint64_t bytes)
{
    // Integer division drops the remainder: 1023 bytes read as 0KB, 1536 as 1KB.
    return QString::number(bytes / 1024) + QStringLiteral("KB");
}
