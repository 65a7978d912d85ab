#include "UnfinishedWork.h"

#include "BackupSet.h"
#include "Dialogs.h"
#include "FailureCause.h"
#include "TemporaryNames.h"

#include <QDir>
#include <QFileInfo>

namespace unfinishedwork {

restoring::Outcome finish(const QString& work)
{
    const QDir dir(work);
    const restoring::Outcome restore = restoring::finishInterrupted(work);
    QString ignored;
    // The temporaries a record still names must stay until it is carried out.
    if (restore.result != restoring::Outcome::Result::Stuck)
        temporarynames::removeLeftovers(work, ignored);
    const QString backup = dir.filePath(backupset::folderName);
    if (QFileInfo(backup).isDir() && backupset::finishPending(backup, ignored))
        temporarynames::removeLeftovers(backup, ignored);
    return restore;
}

void report(QWidget* parent, const restoring::Outcome& outcome)
{
    using Result = restoring::Outcome::Result;
    const QString notice = QStringLiteral("系统提示！");
    const QString kept =
        QStringLiteral("恢复前的数据保存在：") + QDir::toNativeSeparators(outcome.safetyFolder);
    switch (outcome.result) {
    case Result::None:
        return;
    case Result::Restored:
        ui::Dialogs::message(parent, QStringLiteral("上次中断的数据恢复已经完成！"),
                             ui::Dialogs::Information, notice, {}, kept);
        return;
    case Result::Undone:
        ui::Dialogs::message(
            parent, QStringLiteral("上次中断的数据恢复已经撤销，数据未作任何改动！"),
            ui::Dialogs::Information, notice,
            store::tellCauses(outcome.causes.join(QLatin1Char('\n'))).details());
        return;
    case Result::Stuck: {
        QStringList details = outcome.causes;
        if (!outcome.safetyFolder.isEmpty())
            details << kept;
        ui::Dialogs::message(parent, QStringLiteral("上次中断的数据恢复未能完成，也未能撤销！"),
                             ui::Dialogs::Error, QStringLiteral("错误"),
                             store::tellCauses(details.join(QLatin1Char('\n'))).details());
        return;
    }
    }
}

} // namespace unfinishedwork
