#include "FileStamp.h"

#include "Sqlite.h"

#include <sys/stat.h>

FileStamp FileStamp::of(const std::string& path)
{
    sqlite::Connection db;
    return db.openReadOnly(path) ? of(db.handle()) : FileStamp();
}

FileStamp FileStamp::of(sqlite3* db)
{
    FileStamp stamp;
    const char* path = sqlite3_db_filename(db, "main");
    struct stat status = {};
    if (!path || ::stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return stamp;
    // The counter is read through SQLite's own file rather than a descriptor
    // of ours: closing any descriptor of a file drops every POSIX lock the
    // process holds on it, and the program's connection may hold one now.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return stamp;
    // Big-endian at offset 24 of the database header.
    unsigned char counter[4] = {};
    if (file->pMethods->xRead(file, counter, sizeof counter, 24) != SQLITE_OK)
        return stamp;
    stamp.m_valid = true;
    stamp.m_device = static_cast<std::uint64_t>(status.st_dev);
    stamp.m_inode = static_cast<std::uint64_t>(status.st_ino);
    stamp.m_size = static_cast<std::int64_t>(status.st_size);
    stamp.m_modifiedNs =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.m_changeCounter = (std::uint32_t{counter[0]} << 24) | (std::uint32_t{counter[1]} << 16) |
                            (std::uint32_t{counter[2]} << 8) | counter[3];
    return stamp;
}
