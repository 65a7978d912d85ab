#include "DataFiles.h"

#include "Catalogues.h"
#include "CategoryTree.h"
#include "Dialogs.h"
#include "FileCopy.h"
#include "RecordStore.h"
#include "TreeView.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QWidget>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString errorTitle = QStringLiteral("错误");

QStringList catalogueFiles(const QDir& dir)
{
    return dir.entryList({QStringLiteral("*.edb")}, QDir::Files, QDir::Name);
}

// A name no other file in `dir` has, for a copy on its way to `name`.
QString temporaryName(const QDir& dir, const QString& name)
{
    for (int n = 0;; ++n) {
        const QString candidate = QStringLiteral(".%1.%2.part").arg(name).arg(n);
        if (!dir.exists(candidate))
            return dir.filePath(candidate);
    }
}

bool copyCatalogue(const QString& source, const QString& target, QString& error)
{
    std::string why;
    if (storefiles::copyDatabase(QFile::encodeName(source).toStdString(),
                                 QFile::encodeName(target).toStdString(), why))
        return true;
    error = QString::fromStdString(why);
    return false;
}

// Any file, written whole to a temporary name and renamed into place.
bool copyPlainFile(const QString& source, const QString& target, QString& error)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly)) {
        error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() || !out.commit()) {
        error = out.errorString();
        return false;
    }
    return true;
}

// Copies the catalogue `name` from `from` to `to` under a temporary name and
// renames it into place.
bool placeCatalogue(const QDir& from, const QDir& to, const QString& name, QString& error)
{
    const QString temporary = temporaryName(to, name);
    if (!copyCatalogue(from.filePath(name), temporary, error))
        return false;
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(to.filePath(name)).constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return false;
    }
    return true;
}

void reportFailures(Browsing& b, const QString& text, const QStringList& names,
                    const QStringList& causes)
{
    ui::Dialogs::message(b.window, text + names.join(QStringLiteral("、")), ui::Dialogs::Error,
                         errorTitle, causes.join(QLatin1Char('\n')));
}

} // namespace

void backupData(Browsing& b)
{
    QDir work = QDir::current();
    if (!work.exists(backupFolder))
        work.mkdir(backupFolder);
    const QDir backup(work.filePath(backupFolder));

    QStringList failed;
    QStringList causes;
    for (const QString& name : catalogueFiles(work)) {
        QString error;
        if (!placeCatalogue(work, backup, name, error)) {
            failed << name;
            causes << name + QStringLiteral("：") + error;
        }
    }
    const QFileInfo program(QCoreApplication::applicationFilePath());
    QString error;
    if (!copyPlainFile(program.filePath(), backup.filePath(program.fileName()), error)) {
        failed << program.fileName();
        causes << program.fileName() + QStringLiteral("：") + error;
    }

    if (!failed.isEmpty())
        return reportFailures(b, QStringLiteral("数据备份失败！未能复制："), failed, causes);
    ui::Dialogs::message(b.window, QStringLiteral("数据备份完毕！"), ui::Dialogs::Plain);
}

void restoreData(Browsing& b)
{
    const QDir work = QDir::current();
    const QFileInfo folder(work.filePath(backupFolder));
    if (!folder.isDir())
        return;
    const QDir backup(folder.filePath());
    const QStringList names = catalogueFiles(backup);

    // A backup file that is no catalogue would replace good data with bad.
    QStringList damaged;
    for (const QString& name : names) {
        if (!storefiles::isDatabase(QFile::encodeName(backup.filePath(name)).toStdString()))
            damaged << name;
    }
    if (!damaged.isEmpty()) {
        ui::Dialogs::message(b.window,
                             QStringLiteral("备份文件已损坏，未作任何恢复：") +
                                 damaged.join(QStringLiteral("、")),
                             ui::Dialogs::Error, errorTitle);
        return;
    }

    b.store.closeAll();
    b.state.openCatalogue.clear();

    // The files as they are now, journals included, go to a safety folder
    // first, so that the restore can be undone by hand.
    const QString safetyName =
        QStringLiteral("恢复前的数据-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QStringList failed;
    QStringList causes;
    backup.mkdir(safetyName);
    const QDir safety(backup.filePath(safetyName));
    const QStringList current = work.entryList(
        {QStringLiteral("*.edb"), QStringLiteral("*.edb-journal")}, QDir::Files, QDir::Name);
    for (const QString& name : current) {
        if (!QFile::copy(work.filePath(name), safety.filePath(name))) {
            failed << name;
            causes << name + QStringLiteral("：无法保存到") + safety.path();
        }
    }

    // Each restored file replaces the current one by a rename: a crash leaves
    // either the old file or the restored one.
    for (int i = 0; failed.isEmpty() && i < names.size(); ++i) {
        QString error;
        QFile::remove(work.filePath(names[i] + QStringLiteral("-journal")));
        if (!placeCatalogue(backup, work, names[i], error)) {
            failed << names[i];
            causes << names[i] + QStringLiteral("：") + error;
        }
    }

    if (failed.isEmpty()) {
        ui::Dialogs::message(b.window, QStringLiteral("数据恢复完毕！"), ui::Dialogs::Plain, {}, {},
                             QStringLiteral("恢复前的数据已保存在：") +
                                 QDir::toNativeSeparators(safety.path()));
        ui::Dialogs::message(b.window, QStringLiteral("请重新启动软件！"), ui::Dialogs::Information,
                             QStringLiteral("系统提示！"));
    } else {
        reportFailures(b, QStringLiteral("数据恢复失败！未能复制："), failed, causes);
    }
    b.window->close();
}

void clearPersonalCatalogue(Browsing& b)
{
    // Asked before anything is touched, so that No leaves every window as it was.
    if (ui::Dialogs::message(b.window, QStringLiteral("准备清空我的家庭食疗数据！"),
                             ui::Dialogs::YesNo | ui::Dialogs::DefaultNo,
                             QStringLiteral("注意！")) == ui::Dialogs::No)
        return;

    const std::string shown = b.state.openCatalogue;
    selectOwnCatalogue(b);
    const int position = b.store.recordNumber();
    b.store.closeAll();
    const std::string personal(catalogues::personal().alias);
    bool ok = b.store.open(personal);
    if (ok) {
        RecordStore::WriteScope scope(b.store);
        ok = b.store.zap() && scope.commit();
    }
    if (!ok) {
        const QString cause = QString::fromStdString(
            b.store.isOpen(personal) ? b.store.lastError() : b.store.fileError());
        ui::Dialogs::message(b.window, QStringLiteral("我的家庭食疗数据库未能清空！"),
                             ui::Dialogs::Error, errorTitle, QStringLiteral("wdsj.edb：") + cause);
        // Nothing was cleared: the catalogue shown is open again, where it stood.
        b.store.closeAll();
        if (!shown.empty() && b.store.open(shown)) {
            b.store.goTo(position);
            return;
        }
        b.state.openCatalogue.clear();
        b.controls.tree->removeAll();
        return;
    }
    ui::Dialogs::message(b.window, QStringLiteral("我的家庭食疗数据库记录已清空！"),
                         ui::Dialogs::Plain);
    buildCategoryTree(b.store, *b.controls.tree);
}
