/*
 * Turns a backup manifest into text and back. toText writes the date and the file rows, then a
 * checksum row over all the bytes before it; fromText splits the text through RecordText, compares
 * that checksum over the same bytes, and only then reads the rows. Both directions share the same
 * field words and separators, so a change to either has to be made in both. toText neither escapes
 * nor checks names, so a name has to pass isWritable beforehand.
 */
#include "BackupManifest.h"

#include "FileNames.h"
#include "RecordText.h"

#include <QCryptographicHash>
#include <QStringList>

namespace {

const QString firstLine = QStringLiteral("Vandrel backup 2");
// The previous version wrote its manifests without a checksum. Those sets
// must still restore, so a manifest of that version is taken without one.
const QString unsealedFirstLine = QStringLiteral("Vandrel backup 1");
const QLatin1Char tab('\t');
const QString checksumField = QStringLiteral("sha256");

QByteArray sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

bool isSha256(const QByteArray& hex)
{
    // Upper-case digits are refused, because digests are compared as bytes with the lower-case
    // output of toHex.
    if (hex.size() != 64)
        return false;
    for (const char c : hex) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

QByteArray BackupManifest::toText() const
{
    QString text = firstLine + QLatin1Char('\n') + QStringLiteral("date") + tab +
                   date.toString(Qt::ISODate) + QLatin1Char('\n');
    for (const File& file : files)
        text += (file.isProgram ? QStringLiteral("program") : QStringLiteral("catalogue")) + tab +
                QString::number(file.size) + tab + QString::fromLatin1(file.sha256) + tab +
                file.name + QLatin1Char('\n');
    // The last line seals the others: an edited date or size no longer matches.
    const QByteArray sealed = text.toUtf8();
    return sealed + checksumField.toLatin1() + '\t' + sha256Of(sealed) + '\n';
}

std::optional<BackupManifest> BackupManifest::fromText(const QByteArray& text, QString& error)
{
    const std::optional<RecordText> record = RecordText::read(text);
    if (!record) {
        error = QStringLiteral("不是完整的备份清单");
        return std::nullopt;
    }
    QList<QStringList> rows = record->rows;
    if (record->firstLine == firstLine) {
        // Without any rows there is no last one to take; the empty list then fails the size test
        // below.
        const QStringList seal = rows.isEmpty() ? QStringList() : rows.last();
        if (seal.size() != 2 || seal.first() != checksumField) {
            error = QStringLiteral("没有校验值，备份清单不完整");
            return std::nullopt;
        }
        rows.removeLast();
        // Cuts the checksum row off the raw bytes. The search starts at size - 2 to step over the
        // final line break, finds the break that ends the row before, and + 1 keeps that break,
        // since toText hashed it too. For "A\nB\n", 4 bytes, it starts at 2, finds 1 and leaves
        // "A\n".
        const QByteArray sealed = text.left(text.lastIndexOf('\n', text.size() - 2) + 1);
        if (sha256Of(sealed) != seal.last().toLatin1()) {
            error = QStringLiteral("校验值不符，备份清单已被改动");
            return std::nullopt;
        }
    } else if (record->firstLine != unsealedFirstLine) {
        error = QStringLiteral("不是本软件的备份清单");
        return std::nullopt;
    }
    BackupManifest manifest;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList& fields = rows[i];
        // Counted as a reader counts the file's lines, the first line first.
        const QString where = QStringLiteral("第 %1 行无法读取").arg(i + 2);
        // A second date row fails this test because the date is already valid; it is then refused
        // below as a bad file row.
        if (fields.first() == QLatin1String("date") && fields.size() == 2 &&
            !manifest.date.isValid()) {
            manifest.date = QDateTime::fromString(fields[1], Qt::ISODate);
            if (!manifest.date.isValid()) {
                error = where;
                return std::nullopt;
            }
            continue;
        }
        // Stays false for a row without exactly four fields, which is how such a row is refused
        // below.
        bool isNumber = false;
        File file;
        file.isProgram = fields.first() == QLatin1String("program");
        if (fields.size() == 4) {
            file.size = fields[1].toLongLong(&isNumber);
            file.sha256 = fields[2].toLatin1();
            file.name = fields[3];
        }
        if (!(file.isProgram || fields.first() == QLatin1String("catalogue")) || !isNumber ||
            file.size < 0 || !isSha256(file.sha256) || !filenames::isPlainName(file.name)) {
            error = where;
            return std::nullopt;
        }
        manifest.files.append(file);
    }
    // Checked after the loop because the date row may stand anywhere among the rows.
    if (!manifest.date.isValid()) {
        error = QStringLiteral("没有备份日期");
        return std::nullopt;
    }
    return manifest;
}

bool BackupManifest::isWritable(const QString& name)
{
    return !name.contains(tab) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}
