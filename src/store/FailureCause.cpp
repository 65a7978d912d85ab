/*
 * Puts common causes of failure, found in lines of text, into short Chinese words. Each line is
 * searched for the texts that strerror and SQLite give the codes of one table. A line with a match
 * is reworded and also kept as it was for the details; other lines pass through unchanged.
 */
#include "FailureCause.h"

#include <QStringList>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sqlite3.h>

namespace store {

namespace {

struct Common
{
    std::string_view words;
    int errnoCodes[2]; // 0: none
    int sqliteCodes[2];
};

// The one table of common causes: errno values and SQLite's primary result
// codes, recognised by the texts the system gives them.
constexpr Common commonCauses[] = {
    {"只读", {EROFS, 0}, {SQLITE_READONLY, 0}},
    {"磁盘空间不足", {ENOSPC, EDQUOT}, {SQLITE_FULL}},
    {"没有权限", {EACCES, EPERM}, {SQLITE_PERM, SQLITE_AUTH}},
    {"文件被占用", {EBUSY, ETXTBSY}, {SQLITE_BUSY, SQLITE_LOCKED}},
};

// The first common cause whose system text stands in `line`, and where.
const Common* recognise(const QString& line, qsizetype& at)
{
    const Common* found = nullptr;
    at = -1;
    const auto consider = [&](const Common& common, const QString& said) {
        // An empty text would be found at 0 in every line, so it counts as no match.
        const qsizetype where = said.isEmpty() ? -1 : line.indexOf(said);
        // The earliest match in the line wins; on a tie the strict comparison keeps the cause that
        // stands first in the table.
        if (where >= 0 && (at < 0 || where < at)) {
            at = where;
            found = &common;
        }
    };
    for (const Common& common : commonCauses) {
        for (const int code : common.errnoCodes) {
            if (code != 0)
                consider(common, QString::fromLocal8Bit(std::strerror(code)));
        }
        for (const int code : common.sqliteCodes) {
            if (code != 0)
                consider(common, QString::fromUtf8(sqlite3_errstr(code)));
        }
    }
    return found;
}

} // namespace

QString ToldCauses::details() const
{
    return system.isEmpty() ? ours : ours + QStringLiteral("\n\n") + system;
}

ToldCauses tellCauses(const QString& lines)
{
    const QString colon = QStringLiteral("：");
    QStringList ours;
    QStringList system;
    for (const QString& line : lines.split(QLatin1Char('\n'))) {
        qsizetype at = -1;
        const Common* common = recognise(line, at);
        if (!common) {
            ours << line;
            continue;
        }
        // Searching backwards from the match leaves out a colon inside the system's text: "a.db：No
        // space left on device" matches at 5, finds the colon at 4 and becomes "a.db：磁盘空间不足".
        const qsizetype colonAt = line.lastIndexOf(colon, at);
        const QString where = colonAt < 0 ? QString() : line.left(colonAt + colon.size());
        ours << where + QString::fromUtf8(common->words.data(),
                                          static_cast<qsizetype>(common->words.size()));
        system << line;
    }
    return {ours.join(QLatin1Char('\n')), system.join(QLatin1Char('\n'))};
}

} // namespace store
