#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The backup folder holds one set: a copy of every catalogue and of the
// program, made at one time, and its manifest (BackupManifest). A new set
// replaces the old one whole: every file is written and flushed under a
// temporary name first, then a record of the renames still to do is written,
// then the renames, the manifest last. A kill before the record leaves the
// old set as it was; after it, the record is carried out by the next backup,
// restore or start. Other files of the folder are left alone.
namespace backupset {

inline constexpr char folderName[] = "数据库备份";
// The record of a set whose renames are still to be done.
inline constexpr char pendingName[] = ".vandrel-backup-pending";

struct Written
{
    bool ok = false;
    // The new set is written, but not all of it is in place yet: the next
    // backup, restore or start puts it there.
    bool pending = false;
    QStringList causes; // "NAME：cause", one for each failure
};

// Writes a new set of every catalogue (*.edb) of `work` and of the file
// `program` into `folder`, made when missing, dated `date`. Files of the old
// set that the new one lacks (its manifest's, and any other catalogue) are
// removed with it, so the folder's catalogues are always those of one set.
// Until the new set's record is written, a failure leaves the old set as it
// was; after it, `pending` says the next backup, restore or start completes
// the new one.
Written write(const QString& work, const QString& folder, const QString& program,
              const QDateTime& date);

// Carries out the record of a set cut short after all its files were
// written. True when there was none or it is carried out now.
bool finishPending(const QString& folder, QString& error);

// A catalogue of a set, as a restore takes it.
struct Member
{
    QString name;
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
};

struct Examined
{
    bool hasManifest = false;
    QDateTime date; // from the manifest; for a folder without one, the newest file's time
    QList<Member> catalogues;
    QStringList faults; // "NAME：what is wrong", empty for a sound set
};

// Finishes a set cut short and checks the set in `folder` whole: each file
// of its manifest there with its size and SHA-256, no catalogue that is not
// in it, and each catalogue sound (store::checkCatalogueFile). A folder of an
// earlier version, without a manifest, is taken file by file.
Examined examine(const QString& folder);

// The size and SHA-256 of the file at `path`; false, with the cause, when it
// can't be read.
bool fingerprint(const QString& path, qint64& size, QByteArray& sha256, QString& error);

} // namespace backupset
