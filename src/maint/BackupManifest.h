#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The list a backup set ends with: when the set was made, and each file of
// it with its size and SHA-256. It is written last, so a folder whose list is
// there holds the whole set; a restore compares every file with it.
//
// Plain UTF-8 text, one line each, fields separated by tabs:
//   Vandrel backup 2
//   date      2024-05-01T09:30:00
//   catalogue SIZE SHA256 NAME
//   program   SIZE SHA256 NAME
//   sha256    SHA256 of every line above
// The last line makes an edited manifest a damaged one. The previous version
// wrote "Vandrel backup 1" and no last line; such a manifest is still read.
struct BackupManifest
{
    struct File
    {
        QString name;
        bool isProgram = false;
        qint64 size = 0;
        QByteArray sha256; // lower-case hex
    };

    QDateTime date; // local time
    QList<File> files;

    QByteArray toText() const;
    // The manifest `text` holds; nothing, with the cause in `error`, when it
    // is not one or its checksum does not match.
    static std::optional<BackupManifest> fromText(const QByteArray& text, QString& error);
    // Whether `name` can stand in a manifest: tabs and line breaks can't.
    static bool isWritable(const QString& name);
};

// Its file name in the backup folder.
inline constexpr char backupManifestName[] = "备份清单.txt";
