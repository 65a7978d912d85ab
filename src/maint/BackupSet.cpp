/*
 * Writes, completes and checks the one backup set that a folder holds. write copies the catalogues
 * and the program under temporary names, adds the manifest, and then stores a record of the
 * renames and removals to do; finishPending carries that record out. Both write and examine call
 * finishPending first, so neither goes on with a half-replaced set. The record is the dividing
 * line: while there is none, a failure deletes the temporaries, but once it is in place they must
 * stay until they have been renamed.
 */
#include "BackupSet.h"

#include "BackupManifest.h"
#include "DurableFiles.h"
#include "FileCheck.h"
#include "FileCopy.h"
#include "FileNames.h"
#include "RecordText.h"
#include "TemporaryNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>

namespace backupset {

namespace {

using filenames::cause;
using filenames::isPlainName;
using filenames::native;

const QString pendingFirstLine = QStringLiteral("Vandrel backup pending 1");
const QLatin1Char tab('\t');
// A damaged file can have a fault in every record: the first few say enough.
constexpr int faultsShown = 3;

QStringList catalogueNames(const QDir& dir)
{
    return dir.entryList({QStringLiteral("*.edb")}, QDir::Files, QDir::Name);
}

// What the record of a set cut short says is still to do.
struct Pending
{
    struct Move
    {
        QString temporary;
        QString name;
    };
    QList<Move> moves; // the manifest's last
    QStringList removals;

    QByteArray toText() const
    {
        QString text = pendingFirstLine + QLatin1Char('\n');
        for (const Move& move : moves)
            text += QStringLiteral("rename") + tab + move.temporary + tab + move.name +
                    QLatin1Char('\n');
        for (const QString& name : removals)
            text += QStringLiteral("remove") + tab + name + QLatin1Char('\n');
        return text.toUtf8();
    }

    // One row that can't be understood refuses the whole record, since carrying out only part of
    // it could leave files of two sets side by side.
    static std::optional<Pending> fromText(const QByteArray& text)
    {
        const std::optional<RecordText> record = RecordText::read(text);
        if (!record || record->firstLine != pendingFirstLine)
            return std::nullopt;
        Pending pending;
        for (const QStringList& fields : record->rows) {
            // Each field after the first names a file in the folder that will be renamed, replaced
            // or deleted, so it must be a plain name that can't lead to another folder.
            for (const QString& name : fields.mid(1)) {
                if (!isPlainName(name))
                    return std::nullopt;
            }
            if (fields.size() == 3 && fields[0] == QLatin1String("rename"))
                pending.moves.append({fields[1], fields[2]});
            else if (fields.size() == 2 && fields[0] == QLatin1String("remove"))
                pending.removals.append(fields[1]);
            else
                return std::nullopt;
        }
        // finishPending handles the last move apart from the others and takes it for the
        // manifest's, so a record in any other order is refused here.
        if (pending.moves.isEmpty() ||
            pending.moves.last().name != QString::fromUtf8(backupManifestName))
            return std::nullopt;
        return pending;
    }
};

// The whole check of a catalogue file, its faults in the program's words.
void checkWhole(const QDir& dir, const QString& name, QStringList& faults)
{
    // Drops the four characters of the extension: "rice.edb" is checked under the alias "rice".
    const std::string alias = native(name.chopped(4));
    const store::CheckResult checked = store::checkCatalogueFile(native(dir.filePath(name)), alias);
    const int count = static_cast<int>(checked.faults.size());
    for (int i = 0; i < count && i < faultsShown; ++i)
        faults << cause(name, QString::fromStdString(store::describe(checked.faults[i])));
    // The total is added only when faults were left out: five faults give three lines and a fourth
    // with the total 5, while three faults give just their own lines.
    if (count > faultsShown)
        faults << cause(name, QStringLiteral("……共 %1 处问题").arg(count));
}

QDateTime newestFileTime(const QDir& dir, const QStringList& names)
{
    QDateTime newest;
    for (const QString& name : names) {
        const QDateTime modified = QFileInfo(dir.filePath(name)).lastModified();
        // The first file always sets the date, as an unset QDateTime is invalid. With no files the
        // result stays invalid.
        if (!newest.isValid() || modified > newest)
            newest = modified;
    }
    return newest;
}

} // namespace

bool fingerprint(const QString& path, qint64& size, QByteArray& sha256, QString& error)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A read that breaks off partway must not pass for a digest of the whole file, so the file's
    // error state is tested as well. On failure size and sha256 keep the values the caller gave
    // them.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) || file.error() != QFile::NoError) {
        error = file.errorString();
        return false;
    }
    size = file.size();
    sha256 = hash.result().toHex();
    return true;
}

// Can be run again after a stop at any step: it returns at the first failure with the record still
// in the folder, and the next call begins from that record.
bool finishPending(const QString& folder, QString& error)
{
    const QDir dir(folder);
    const QString record = dir.filePath(pendingName);
    if (!QFileInfo::exists(record))
        return true;
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly)) {
        error = cause(pendingName, file.errorString());
        return false;
    }
    const std::optional<Pending> pending = Pending::fromText(file.readAll());
    if (!pending) {
        error = cause(pendingName, QStringLiteral("记录无法读取"));
        return false;
    }
    std::string why;
    // The old manifest goes before any file of the new set is in place, so
    // that it never stands beside files it does not list; the new one comes
    // last. Each step is skipped when an earlier run did it.
    const Pending::Move& manifest = pending->moves.last();
    // When the manifest's temporary is gone, an earlier run has already renamed it, and the file
    // under the manifest's name is the new one. Deleting it then would lose the list of the set
    // just put in place.
    if (dir.exists(manifest.temporary) &&
        !durable::remove(native(dir.filePath(backupManifestName)), why)) {
        error = cause(backupManifestName, why);
        return false;
    }
    // A missing temporary counts as moved. If a run stopped after the first of three renames, the
    // next one passes over that file and goes on with the second.
    const auto moveIn = [&](const Pending::Move& move) {
        if (!dir.exists(move.temporary) ||
            durable::rename(native(dir.filePath(move.temporary)), native(dir.filePath(move.name)),
                            true, why))
            return true;
        error = cause(move.name, why);
        return false;
    };
    for (qsizetype i = 0; i + 1 < pending->moves.size(); ++i) {
        if (!moveIn(pending->moves[i]))
            return false;
    }
    for (const QString& name : pending->removals) {
        if (!durable::remove(native(dir.filePath(name)), why)) {
            error = cause(name, why);
            return false;
        }
    }
    if (!moveIn(manifest))
        return false;
    // The record goes last, since without it nothing would tell the next run that work is left. A
    // stop just before this line costs little: the next run finds no temporaries to move and
    // repeats only the removals and this step.
    if (!durable::remove(native(record), why)) {
        error = cause(pendingName, why);
        return false;
    }
    return true;
}

Written write(const QString& work, const QString& folder, const QString& program,
              const QDateTime& date)
{
    Written written;
    const QDir from(work);
    std::string why;
    if (!QFileInfo(folder).isDir() && !durable::makeFolder(native(folder), why)) {
        written.causes << cause(folderName, why);
        return written;
    }
    QString error;
    // Has to come before the clean-up below and before a new record is written: an older record
    // may still name temporaries in this folder, and they are the only copies of its files.
    if (!finishPending(folder, error)) {
        written.causes << QStringLiteral("上次未完成的备份：") + error;
        return written;
    }
    // Leftovers of a backup killed before its record are no use to anyone.
    temporarynames::removeLeftovers(folder, error);

    const QDir to(folder);
    const QStringList names = catalogueNames(from);
    const QString programName = QFileInfo(program).fileName();
    // Checked before anything is copied. A tab or line break would split a row of the manifest or
    // the record, and a folder of the same name would block the rename once the record is written,
    // when the old set can no longer be kept. The loop runs to the end so that causes names each
    // unsuitable file.
    for (const QString& name : names + QStringList{programName}) {
        if (!BackupManifest::isWritable(name))
            written.causes << cause(name, QStringLiteral("文件名中有制表符或换行符"));
        else if (QFileInfo(to.filePath(name)).isDir())
            written.causes << cause(name, QStringLiteral("备份文件夹中有同名的文件夹"));
    }
    if (!written.causes.isEmpty())
        return written;

    Pending pending;
    BackupManifest manifest;
    manifest.date = date;
    // Used only while no record is in place. Errors of the deletion are dropped because the
    // failure that led here is already in written.causes.
    const auto removeTemporaries = [&] {
        std::string ignored;
        for (const Pending::Move& move : pending.moves) {
            durable::remove(native(to.filePath(move.temporary)), ignored);
            durable::remove(native(to.filePath(move.temporary + QStringLiteral("-journal"))),
                            ignored);
        }
    };
    // Every file is written whole and flushed before any takes its place.
    const auto copy = [&](const QString& source, const QString& name, bool isProgram) {
        const QString temporary = temporarynames::pathFor(to, name, QStringLiteral("part"));
        // Noted before the copy starts, so that removeTemporaries also finds a copy that broke off
        // halfway.
        pending.moves.append({QFileInfo(temporary).fileName(), name});
        BackupManifest::File file{name, isProgram, 0, {}};
        QString unread;
        const bool copied =
            isProgram ? durable::copyFile(native(source), native(temporary), why)
                      : storefiles::copyDatabase(native(source), native(temporary), why) &&
                            durable::syncFile(native(temporary), why);
        // The fingerprint is taken from the copy, not the source, so the manifest describes the
        // very bytes that will stand in the backup folder.
        if (!copied)
            written.causes << cause(name, why);
        else if (!fingerprint(temporary, file.size, file.sha256, unread))
            written.causes << cause(name, unread);
        else
            manifest.files.append(file);
    };
    // A failed copy doesn't stop the ones after it, so causes lists each file that failed. The
    // manifest is written only when there are none.
    for (const QString& name : names)
        copy(from.filePath(name), name, false);
    copy(program, programName, true);
    if (written.causes.isEmpty()) {
        const QString temporary =
            temporarynames::pathFor(to, backupManifestName, QStringLiteral("part"));
        pending.moves.append({QFileInfo(temporary).fileName(), backupManifestName});
        if (!durable::writeNew(native(temporary), manifest.toText().toStdString(), why))
            written.causes << cause(backupManifestName, why);
    }
    // The temporaries' names must be on disk before a record refers to them. finishPending takes a
    // missing temporary for one already moved, so a record that outlived its files would seem to
    // be carried out.
    if (written.causes.isEmpty() && !durable::syncFolder(native(folder), why))
        written.causes << cause(folderName, why);
    // Files of the old set that this one lacks go with it: its manifest's,
    // and every other catalogue, which a restore would take for part of the set.
    QStringList old = catalogueNames(to);
    QFile oldManifest(to.filePath(backupManifestName));
    // An old manifest that can't be opened or read is no failure here; the removals then come from
    // the catalogues found in the folder alone.
    if (oldManifest.open(QIODevice::ReadOnly)) {
        QString unread;
        if (const auto listed = BackupManifest::fromText(oldManifest.readAll(), unread)) {
            for (const BackupManifest::File& file : listed->files)
                old << file.name;
        }
    }
    // With rice.edb and tea.edb in the old set and only rice.edb in the new one, tea.edb is marked
    // for removal. A catalogue can come both from the folder and from the old manifest, hence the
    // test for names already noted.
    for (const QString& name : old) {
        if (!names.contains(name) && name != programName && !pending.removals.contains(name))
            pending.removals.append(name);
    }
    const std::string record = native(to.filePath(pendingName));
    // The turning point: once this record is in place the new set will be completed, and no path
    // after it may delete the temporaries.
    if (written.causes.isEmpty() &&
        !durable::replaceFile(record, pending.toText().toStdString(), why)) {
        written.causes << cause(pendingName, why);
        // A record whose flush failed may be there all the same: while it is,
        // the copies it names must stay for the next start to carry it out.
        if (!durable::remove(record, why)) {
            written.pending = true;
            return written;
        }
    }
    // Reached with causes only when no record is left in the folder, so nothing refers to the
    // temporaries any more.
    if (!written.causes.isEmpty()) {
        removeTemporaries();
        return written;
    }

    // The renames go through the same function that resumes a set cut short, so both follow one
    // order. On failure the temporaries and the record stay for the next call.
    if (!finishPending(folder, error)) {
        written.pending = true;
        written.causes << error;
        return written;
    }
    written.ok = true;
    return written;
}

Examined examine(const QString& folder)
{
    Examined examined;
    const QDir dir(folder);
    QString error;
    // Comes before the folder is listed, because it renames and removes files. It also deletes the
    // old manifest early on, so a set stopped midway could otherwise be taken for a folder that
    // never had one.
    if (!finishPending(folder, error)) {
        examined.faults << QStringLiteral("上次的备份没有完成：") + error;
        return examined;
    }
    const QStringList present = catalogueNames(dir);
    if (!dir.exists(backupManifestName)) {
        // A folder of an earlier version: every file must be sound by itself.
        examined.date = newestFileTime(dir, present);
        for (const QString& name : present) {
            Member member{name, 0, {}};
            if (!fingerprint(dir.filePath(name), member.size, member.sha256, error)) {
                examined.faults << cause(name, error);
                continue;
            }
            checkWhole(dir, name, examined.faults);
            // Added even when checkWhole has just found faults, so a caller has to look at faults
            // before it relies on this list.
            examined.catalogues.append(member);
        }
        return examined;
    }

    QFile file(dir.filePath(backupManifestName));
    std::optional<BackupManifest> manifest;
    if (file.open(QIODevice::ReadOnly))
        manifest = BackupManifest::fromText(file.readAll(), error);
    else
        error = file.errorString();
    // An unreadable manifest ends the check instead of falling back to file by file, since nothing
    // then tells which files belong to the set. hasManifest stays false in this case too.
    if (!manifest) {
        examined.faults << cause(backupManifestName, error);
        return examined;
    }
    examined.hasManifest = true;
    examined.date = manifest->date;
    QSet<QString> listed;
    for (const BackupManifest::File& listedFile : manifest->files) {
        // The program copy is never restored.
        if (listedFile.isProgram)
            continue;
        const QString& name = listedFile.name;
        // Noted before the file is checked, so a damaged catalogue is reported for its damage and
        // not a second time as missing from the manifest.
        listed.insert(name);
        Member member{name, 0, {}};
        // Each file gets the first cause that applies. Size is compared before the digest because
        // it can be reported in figures, and the store's own check runs only on a file whose size
        // and digest match the manifest.
        if (!QFileInfo(dir.filePath(name)).isFile()) {
            examined.faults << cause(name,
                                     QStringLiteral("备份清单中有这个文件，但它不在备份文件夹中"));
        } else if (!fingerprint(dir.filePath(name), member.size, member.sha256, error)) {
            examined.faults << cause(name, error);
        } else if (member.size != listedFile.size) {
            examined.faults << cause(
                name, QStringLiteral("大小与备份清单不符（清单上 %1 字节，文件 %2 字节）")
                          .arg(listedFile.size)
                          .arg(member.size));
        } else if (member.sha256 != listedFile.sha256) {
            examined.faults << cause(name,
                                     QStringLiteral("内容与备份清单不符，不是这次备份的文件"));
        } else {
            checkWhole(dir, name, examined.faults);
            examined.catalogues.append(member);
        }
    }
    // Only catalogues are looked at, as present lists nothing but *.edb files; a stray text file
    // in the folder is no fault.
    for (const QString& name : present) {
        if (!listed.contains(name))
            examined.faults << cause(name, QStringLiteral("不在备份清单中，不属于这次备份"));
    }
    return examined;
}

} // namespace backupset
