#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The files backup and restore keep beside the catalogues (the manifest of a
// set, the records of a backup or restore in progress) are UTF-8 text: a
// first line naming what the file is, then one row a line, its fields
// separated by tabs, every line ending with a line feed.
struct RecordText
{
    QString firstLine;
    QList<QStringList> rows; // the lines after the first, split at their tabs

    // nullopt when `text` is not such text: not UTF-8, empty, or cut short
    // before its last line feed.
    static std::optional<RecordText> read(const QByteArray& text);
};
