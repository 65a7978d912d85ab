/*
 * Copies an SQLite database through the online backup interface into a new file. The step must
 * first be allowed by durable::allowed, and a finished copy is reported to durable::recordDone.
 * Once the connections are being opened, a failure removes the target and its journal.
 */
#include "FileCopy.h"

#include "DurableFiles.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>

namespace storefiles {

namespace {

// SQLite's words for the failure, with the system's when a file operation
// failed (a full disk, a refused write).
std::string describeFailure(int rc, sqlite3* from, sqlite3* to)
{
    std::string words = sqlite3_errstr(rc);
    // The target is asked first, so its system error is the one told when both connections have
    // one.
    for (sqlite3* db : {to, from}) {
        const int code = db ? sqlite3_system_errno(db) : 0;
        if (code != 0)
            return words + "（" + std::strerror(code) + "）";
    }
    return words;
}

} // namespace

bool copyDatabase(const std::string& source, const std::string& target, std::string& error)
{
    if (!durable::allowed(durable::Step::Copy, target, error))
        return false;
    std::error_code exists;
    // A failed look at the target is refused too: later failures delete the target, so it must not
    // have been there before.
    if (std::filesystem::exists(target, exists) || exists) {
        error = target + " already exists";
        return false;
    }
    sqlite3* from = nullptr;
    sqlite3* to = nullptr;
    int rc = sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(from, 2000);
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (backup) {
            // One step for the whole file: the copy is a single snapshot.
            const int stepped = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            // The step's code comes first because finish returns SQLITE_OK after a step that only
            // met a busy or locked database.
            rc = stepped == SQLITE_DONE ? finished : stepped;
        } else {
            rc = sqlite3_errcode(to);
        }
    }
    // The system's error is read from the connections, so this comes before they are closed.
    if (rc != SQLITE_OK)
        error = describeFailure(rc, from, to);
    sqlite3_close(from);
    if (to && sqlite3_close(to) != SQLITE_OK && rc == SQLITE_OK) {
        error = "closing the copy failed";
        rc = SQLITE_ERROR;
    }
    if (rc != SQLITE_OK) {
        std::string ignored;
        durable::remove(target, ignored);
        durable::remove(target + "-journal", ignored);
        return false;
    }
    durable::recordDone(durable::Step::Copy, target, source);
    return true;
}

} // namespace storefiles
