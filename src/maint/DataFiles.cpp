#include "DataFiles.h"

#include "BackupSet.h"
#include "CatalogueRestore.h"
#include "Catalogues.h"
#include "CategoryTree.h"
#include "Dialogs.h"
#include "EntryDisplay.h"
#include "FailureCause.h"
#include "CatalogueHandle.h"
#include "TreeView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace {

const QString errorTitle = QStringLiteral("错误");
const QString noticeTitle = QStringLiteral("系统提示！");
const QLatin1Char lineBreak('\n');

// Causes, one a line, for a box's details area: common ones in our words.
QString told(const QString& causes)
{
    return store::tellCauses(causes).details();
}

QString dateText(const QDateTime& date)
{
    return date.toString(QStringLiteral("yyyy年M月d日 HH:mm"));
}

// The question before a restore: what replaces the catalogues, and that the
// program ends.
QString restoreQuestion(const backupset::Examined& set)
{
    if (set.hasManifest)
        return QStringLiteral("现有的数据库将被%1的备份替换，随后软件将结束。确实要恢复吗？")
            .arg(dateText(set.date));
    return QStringLiteral("现有的数据库将被备份文件夹中的文件（早期版本的备份，没有备份清单，"
                          "文件时间%1）替换，随后软件将结束。确实要恢复吗？")
        .arg(dateText(set.date));
}

// The catalogue the main window shows, and where it stands, before a command
// closes every database.
struct Shown
{
    std::string alias;
    int position = 0;
};

Shown remember(Browsing& b)
{
    selectOwnCatalogue(b);
    return {b.state.openCatalogue, b.store.recordNumber()};
}

// Opens the main window's catalogue again, where it stood, after a command
// that changed nothing; the tree still shows it.
void reopen(Browsing& b, const Shown& shown)
{
    b.state.keptCatalogues.clear();
    b.store.closeAll();
    if (!shown.alias.empty() && b.store.open(shown.alias)) {
        b.store.goTo(shown.position);
        return;
    }
    b.state.openCatalogue.clear();
    b.controls.tree->removeAll();
    showNoSelection(b);
}

} // namespace

void backupData(Browsing& b)
{
    const QDir work = QDir::current();
    // The catalogues of a restore neither finished nor undone are a mix of
    // two times: no set is made of them.
    if (restoring::isUnfinished(work.path())) {
        ui::Dialogs::message(
            b.window, QStringLiteral("数据备份失败，原有的备份未作任何改动！"), ui::Dialogs::Error,
            errorTitle, QStringLiteral("上次的数据恢复没有完成，也没有撤销：请重新启动软件。"));
        return;
    }
    const backupset::Written written =
        backupset::write(work.path(), work.filePath(backupset::folderName),
                         QCoreApplication::applicationFilePath(), QDateTime::currentDateTime());
    if (written.ok) {
        ui::Dialogs::message(
            b.window, QStringLiteral("数据备份完毕！"), ui::Dialogs::Plain, {}, {},
            QDir::toNativeSeparators(work.absoluteFilePath(backupset::folderName)));
        return;
    }
    if (written.pending) {
        ui::Dialogs::message(b.window, QStringLiteral("数据备份未能全部完成！"), ui::Dialogs::Error,
                             errorTitle,
                             told(written.causes.join(lineBreak) + lineBreak +
                                  QStringLiteral("下次备份、恢复或启动软件时将完成这次备份。")));
        return;
    }
    ui::Dialogs::message(b.window, QStringLiteral("数据备份失败，原有的备份未作任何改动！"),
                         ui::Dialogs::Error, errorTitle, told(written.causes.join(lineBreak)));
}

void restoreData(Browsing& b)
{
    const QDir work(QDir::currentPath());
    const QString folder = work.filePath(backupset::folderName);
    if (!QFileInfo(folder).isDir()) {
        ui::Dialogs::message(b.window, QStringLiteral("没有找到备份文件夹！"),
                             ui::Dialogs::Information, noticeTitle,
                             QDir::toNativeSeparators(folder));
        return;
    }
    const backupset::Examined set = backupset::examine(folder);
    if (!set.faults.isEmpty()) {
        ui::Dialogs::message(b.window, QStringLiteral("备份数据不完整或已损坏，未作任何恢复！"),
                             ui::Dialogs::Error, errorTitle, told(set.faults.join(lineBreak)));
        return;
    }
    if (set.catalogues.isEmpty()) {
        ui::Dialogs::message(b.window, QStringLiteral("备份文件夹中没有可以恢复的数据！"),
                             ui::Dialogs::Information, noticeTitle,
                             QDir::toNativeSeparators(folder));
        return;
    }
    QStringList names;
    for (const backupset::Member& member : set.catalogues)
        names << member.name;
    if (ui::Dialogs::message(b.window, restoreQuestion(set),
                             ui::Dialogs::YesNo | ui::Dialogs::DefaultNo, QStringLiteral("注意！"),
                             QStringLiteral("将恢复：") + names.join(QStringLiteral("、"))) ==
        ui::Dialogs::No)
        return;
    // The program ends: text typed for an edit is asked about first.
    if (!mayClearPanel(b))
        return;

    // No file may be open while it is replaced.
    const Shown shown = remember(b);
    b.state.keptCatalogues.clear();
    b.store.closeAll();
    const restoring::Outcome outcome =
        restoring::replaceCatalogues(work.path(), folder, set.catalogues);
    const QString kept =
        QStringLiteral("恢复前的数据已保存在：") + QDir::toNativeSeparators(outcome.safetyFolder);
    switch (outcome.result) {
    case restoring::Outcome::Result::Restored:
        b.state.openCatalogue.clear();
        ui::Dialogs::message(b.window, QStringLiteral("数据恢复完毕！"), ui::Dialogs::Plain, {}, {},
                             kept);
        ui::Dialogs::message(b.window, QStringLiteral("请重新启动软件！"), ui::Dialogs::Information,
                             noticeTitle);
        b.window->close();
        return;
    case restoring::Outcome::Result::Stuck:
        // Some catalogues are restored and some are not: the next start
        // finishes putting them back, and nothing may be read or written
        // before that.
        b.state.openCatalogue.clear();
        ui::Dialogs::message(b.window, QStringLiteral("数据恢复失败，未能还原全部数据！"),
                             ui::Dialogs::Error, errorTitle,
                             told(outcome.causes.join(lineBreak) + lineBreak + kept + lineBreak +
                                  QStringLiteral("软件将结束，下次启动时将再次还原。")));
        b.window->close();
        return;
    case restoring::Outcome::Result::None:
    case restoring::Outcome::Result::Undone:
        ui::Dialogs::message(b.window, QStringLiteral("数据恢复失败，数据未作任何改动！"),
                             ui::Dialogs::Error, errorTitle, told(outcome.causes.join(lineBreak)));
        reopen(b, shown);
        return;
    }
}

void clearPersonalCatalogue(Browsing& b)
{
    // Asked before anything is touched, so that No leaves every window as it was.
    if (ui::Dialogs::message(b.window, QStringLiteral("准备清空我的家庭食疗数据！"),
                             ui::Dialogs::YesNo | ui::Dialogs::DefaultNo,
                             QStringLiteral("注意！")) == ui::Dialogs::No)
        return;

    const Shown shown = remember(b);
    b.state.keptCatalogues.clear();
    b.store.closeAll();
    const std::string personal(catalogues::personal().alias);
    bool ok = b.store.open(personal);
    if (ok) {
        CatalogueHandle::WriteScope scope(b.store);
        ok = b.store.zap() && scope.commit();
    }
    if (!ok) {
        const QString cause = QString::fromStdString(
            b.store.isOpen(personal) ? b.store.lastError() : b.store.fileError());
        ui::Dialogs::message(b.window, QStringLiteral("我的家庭食疗数据库未能清空！"),
                             ui::Dialogs::Error, errorTitle, told(QStringLiteral("wdsj.edb：") + cause));
        reopen(b, shown);
        return;
    }
    ui::Dialogs::message(b.window, QStringLiteral("我的家庭食疗数据库记录已清空！"),
                         ui::Dialogs::Plain);
    buildCategoryTree(b.store, *b.controls.tree);
    // The entry shown, and any edit of it, went with the records.
    showNoSelection(b);
}
