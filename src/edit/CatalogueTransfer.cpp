/*
 * Runs the two menu commands that move the personal catalogue in from and out to CSV files. An
 * import settles everything that can stop it early (an open edit, the file chosen, its records)
 * before it opens the catalogue, then writes through exchange::importRows() and lets the main
 * window read the result. An export opens the catalogue first, builds the CSV in memory and hands
 * the finished bytes to durable::replaceFile(). Each command uses a local CatalogueHandle,
 * separate from the main window's store, and reports its own failures to the user.
 */
#include "CatalogueTransfer.h"

#include "CatalogueCsv.h"
#include "CatalogueHandle.h"
#include "CatalogueSwitch.h"
#include "Catalogues.h"
#include "Dialogs.h"
#include "DurableFiles.h"
#include "FailureCause.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <memory>
#include <sstream>

namespace editing {

namespace {

const QString importTitle = QStringLiteral("导入到我的家庭食疗");
const QString exportTitle = QStringLiteral("导出我的家庭食疗");
const QString csvFiles = QStringLiteral("CSV 文件 (*.csv);;所有文件 (*)");

std::string personalAlias()
{
    return std::string(catalogues::personal().alias);
}

QString personalFile()
{
    return QString::fromStdString(CatalogueHandle::fileOf(personalAlias()));
}

// Callers pass `details` as a file name and a cause; the text goes through store::tellCauses()
// before it is shown.
void reportError(Browsing& b, const QString& text, const QString& details)
{
    ui::Dialogs::message(b.window, text, ui::Dialogs::Error, QStringLiteral("错误"),
                         store::tellCauses(details).details());
}

// On false the user has already been told, so callers just return.
bool openPersonal(Browsing& b, CatalogueHandle& personal)
{
    if (personal.open(personalAlias()))
        return true;
    reportError(
        b, QStringLiteral("无法打开“我的家庭食疗”数据库！"),
        QStringLiteral("%1：%2").arg(personalFile(), QString::fromStdString(personal.fileError())));
    return false;
}

bool readWhole(const QString& path, std::string& bytes, QString& why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return false;
    }
    // readAll() has no failure result of its own: a read that breaks off may return the part it
    // got. The error state is therefore checked before the bytes are accepted, and `bytes` stays
    // untouched on failure.
    const QByteArray all = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        why = file.errorString();
        return false;
    }
    bytes = all.toStdString();
    return true;
}

} // namespace

void importIntoPersonal(Browsing& b, HandleRegistry& handles)
{
    // Taken once, for two uses: the question about typed text here and the refresh of the window
    // at the end.
    const bool shown = b.state.openCatalogue == personalAlias();
    // The main window will show the result: text typed for an edit is asked
    // about before anything is read.
    if (shown && !mayClearPanel(b))
        return;
    QString path;
    if (!ui::Dialogs::openFileName(b.window, importTitle, csvFiles, path))
        return;
    // Only for messages; the file itself is opened by `path`.
    const QString file = QDir::toNativeSeparators(path);
    std::string bytes;
    QString why;
    if (!readWhole(path, bytes, why)) {
        reportError(b, QStringLiteral("无法读取文件！"), QStringLiteral("%1：%2").arg(file, why));
        return;
    }
    // Every record is checked before anything is written.
    exchange::CatalogueRows rows;
    // The fault converts to true when a record was refused, and it carries the line number shown
    // in both texts.
    if (const exchange::CsvFault fault = exchange::readCatalogueCsv(bytes, personalAlias(), rows)) {
        ui::Dialogs::message(b.window,
                             QStringLiteral("文件第%1行有错误，没有导入任何条目！").arg(fault.line),
                             ui::Dialogs::Error, QStringLiteral("错误"),
                             QStringLiteral("%1\n第%2行：%3")
                                 .arg(file)
                                 .arg(fault.line)
                                 .arg(QString::fromStdString(exchange::userWords(fault))));
        return;
    }
    // Only Yes replaces. Every other answer appends, so this question offers no way out of the
    // import.
    const bool replace =
        ui::Dialogs::message(
            b.window, QStringLiteral("是否用文件中的条目替换“我的家庭食疗”的全部条目？"),
            ui::Dialogs::YesNo | ui::Dialogs::DefaultNo, QStringLiteral("注意！"), {},
            QStringLiteral("选“否”，文件中的条目加在“我的家庭食疗”的末尾。")) == ui::Dialogs::Yes;

    // Opened after the last question, so that the catalogue isn't held open while a dialog waits
    // for an answer.
    CatalogueHandle personal(&handles);
    if (!openPersonal(b, personal))
        return;
    // Written a part at a time, the window answering between the parts.
    std::unique_ptr<QProgressDialog> progressBox;
    exchange::Progress progress;
    // The comparison is strict: 1000 records are written without a progress box, 1001 with one.
    // Without a box `progress` keeps its default value.
    if (rows.rows.size() > static_cast<std::size_t>(importProgressFrom)) {
        progressBox = std::make_unique<QProgressDialog>(
            QStringLiteral("正在导入%1个条目…").arg(rows.rows.size()), QStringLiteral("取消"), 0,
            static_cast<int>(rows.rows.size()), b.window);
        progressBox->setObjectName(QStringLiteral("importProgress"));
        progressBox->setWindowTitle(importTitle);
        // Nothing else is done meanwhile, in any window.
        progressBox->setWindowModality(Qt::ApplicationModal);
        // Shows the box at once instead of after Qt's usual delay.
        progressBox->setMinimumDuration(0);
        // By default the box resets and hides itself on reaching its maximum. With both switched
        // off it stays until importRows() has returned.
        progressBox->setAutoReset(false);
        progressBox->setAutoClose(false);
        progressBox->setValue(0);
        // Reports the records done and returns false to ask for a stop. For a modal box setValue()
        // also processes pending events, so a click on 取消 is noticed before wasCanceled() is read;
        // the order of the two calls matters. The lambda refers to progressBox, so it must not be
        // called after the reset below.
        progress = [&progressBox](int done) {
            progressBox->setValue(done);
            return !progressBox->wasCanceled();
        };
    }
    const exchange::Imported imported = exchange::importRows(
        personal, rows, replace ? exchange::Mode::Replace : exchange::Mode::Append, progress);
    // Takes the application-modal box away before any result is shown.
    progressBox.reset();
    // Our handle is finished with the file before switchCatalogue() has the main window read it
    // again.
    personal.close();

    // Tested before the error, so that a cancelled import is told as information and not as a
    // failure.
    if (imported.added.stopped) {
        ui::Dialogs::message(b.window, QStringLiteral("导入已取消，“我的家庭食疗”没有改变。"),
                             ui::Dialogs::Information, QStringLiteral("系统提示！"));
        return;
    }
    if (!imported.error.empty()) {
        reportError(
            b, QStringLiteral("导入失败，“我的家庭食疗”没有改变！"),
            QStringLiteral("%1：%2").arg(personalFile(), QString::fromStdString(imported.error)));
        return;
    }
    // The file has changed under what the main window read of it.
    if (shown)
        switchCatalogue(b, catalogues::personal());
    // Kept for two uses: the count in the message, and the explanation that is added only when it
    // is above zero.
    const int skipped = imported.added.skipped;
    ui::Dialogs::message(
        b.window,
        QStringLiteral("导入完成：新增%1条，跳过%2条。").arg(imported.added.added).arg(skipped),
        ui::Dialogs::Information, QStringLiteral("系统提示！"), {},
        skipped > 0 ? QStringLiteral("跳过的条目，其食疗分类及食疗名称已经存在。") : QString());
}

void exportPersonal(Browsing& b, HandleRegistry& handles)
{
    // Opened before the file dialog, unlike in the import: if the catalogue can't be opened, the
    // user isn't asked for a file name in vain.
    CatalogueHandle personal(&handles);
    if (!openPersonal(b, personal))
        return;
    QString path;
    if (!ui::Dialogs::saveFileName(b.window, exportTitle, QStringLiteral("我的家庭食疗.csv"),
                                   csvFiles, path))
        return;
    const QString file = QDir::toNativeSeparators(path);
    // Collected in memory first, so a fault while reading the catalogue leaves the chosen file
    // untouched.
    std::ostringstream csv;
    int count = 0;
    if (const exchange::ExportFault fault = exchange::writeCatalogueCsv(personal, csv, count)) {
        reportError(b, QStringLiteral("导出失败！"),
                    QStringLiteral("%1：%2").arg(
                        personalFile(), QString::fromStdString(exchange::userWords(fault))));
        return;
    }
    personal.close();
    // Written whole under a name of its own, then renamed over the file chosen.
    std::string why;
    // encodeName() gives the path as the file system's own bytes, which the durable functions
    // expect. The cause comes back from strerror() in the locale's encoding, hence fromLocal8Bit()
    // below.
    if (!durable::replaceFile(QFile::encodeName(path).toStdString(), csv.str(), why)) {
        reportError(b, QStringLiteral("导出失败！"),
                    QStringLiteral("%1：%2").arg(file, QString::fromLocal8Bit(why)));
        return;
    }
    ui::Dialogs::message(b.window, QStringLiteral("已导出%1个条目。").arg(count),
                         ui::Dialogs::Information, QStringLiteral("系统提示！"), {}, file);
}

} // namespace editing
