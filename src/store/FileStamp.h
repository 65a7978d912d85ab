#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

// What tells one version of a catalogue file from another, cheap enough to
// ask for on every keystroke: the file's identity (device, inode), its size
// and modification time, and SQLite's file change counter, which every
// commit in rollback-journal mode increments. A file replaced by another
// (a restore, an import) differs in its inode; one written in place, in its
// counter even within the modification time's granularity.
class FileStamp final
{
public:
    // The stamp of the file at `path` now; an invalid stamp when it can't be
    // read (missing, not a regular file, shorter than a database header).
    // Safe while a connection of this process holds the file: it reads
    // through SQLite, so that no lock of that connection is lost.
    static FileStamp of(const std::string& path);
    // The same for the file open as the main database of `db`, read through
    // that connection: no other connection is opened.
    static FileStamp of(sqlite3* db);

    bool isValid() const { return m_valid; }
    std::uint32_t changeCounter() const { return m_changeCounter; }

    friend bool operator==(const FileStamp&, const FileStamp&) = default;

private:
    bool m_valid = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::int64_t m_size = 0;
    std::int64_t m_modifiedNs = 0;
    std::uint32_t m_changeCounter = 0;
};
