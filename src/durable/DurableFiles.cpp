/*
 * Wraps the POSIX file calls so that each public step goes through the same course: ask the test
 * hook through allowed(), do the work, tell the recorder, then flush what changed. The larger
 * operations are built from the smaller ones: replaceFile() runs writeNew() and then rename(), and
 * both end in the sync functions. Failures travel as a false return with the text of errno in
 * `error`, so that text has to be taken before another system call overwrites errno. The hook and
 * the recorder are shared by the whole process and set without locking.
 */
#include "DurableFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace durable {

namespace {

// Holds the hook in a function-local static, constructed at the first call, so it is ready even
// for code that runs during static initialisation.
StepHook& hook()
{
    static StepHook installed;
    return installed;
}

// Not owned: whoever installs it keeps it alive until another one, or null, is installed.
Recorder* recorder = nullptr;

void record(Step step, const std::string& path, const std::string& from = {})
{
    if (recorder)
        recorder->done(step, path, from);
}

// Drops a new file whose writing failed; its folder was never flushed with it.
void discard(const std::string& path)
{
    // Recorded only when the unlink worked, so calling this for a name that has already gone adds
    // no false step.
    if (::unlink(path.c_str()) == 0)
        record(Step::Remove, path);
}

// The default argument is evaluated at each call, so a plain failed(error) reads errno as it
// stands there; nothing that can change errno may come between the failing call and this one. It
// returns false so that callers can return it directly.
bool failed(std::string& error, int code = errno)
{
    error = std::strerror(code);
    return false;
}

// A file descriptor closed when it goes out of scope.
class Descriptor final
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor number twice, and by then the number may belong to
    // another file.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now, so that a failing close is seen: on some file systems a
    // write reports its error only there.
    bool close()
    {
        const int fd = m_fd;
        // Cleared before the close, whatever its result, so that the destructor doesn't close the
        // number again.
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd = -1;
};

bool writeAll(int fd, const char* data, std::size_t size)
{
    // write() may take only part of the data: of 10 bytes it may accept 4, and the next pass
    // offers the remaining 6 from data + 4. With size 0 the loop is skipped and the result is
    // true, which leaves an empty file.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool exists(const std::string& path)
{
    struct stat status;
    // lstat() looks at the name itself, so a symbolic link counts as existing even when its target
    // is gone.
    return ::lstat(path.c_str(), &status) == 0;
}

} // namespace

void setStepHook(StepHook installed)
{
    hook() = std::move(installed);
}

void setRecorder(Recorder* installed)
{
    recorder = installed;
}

void recordDone(Step step, const std::string& path, const std::string& from)
{
    record(step, path, from);
}

bool allowed(Step step, const std::string& path, std::string& error)
{
    if (!hook())
        return true;
    const int code = hook()(step, path);
    return code == 0 || failed(error, code);
}

std::string folderOf(const std::string& path)
{
    // "/a/b" gives "/a", "/b" gives "/" and "b" gives ".".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool syncFile(const std::string& path, std::string& error)
{
    if (!allowed(Step::SyncFile, path, error))
        return false;
    // A read-only descriptor is enough: fsync() flushes the file's data, whichever descriptor
    // wrote it.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.isOpen() || ::fsync(file.get()) != 0)
        return failed(error);
    record(Step::SyncFile, path);
    return true;
}

bool syncFolder(const std::string& path, std::string& error)
{
    if (!allowed(Step::SyncFolder, path, error))
        return false;
    Descriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen())
        return failed(error);
    // A file system that can't flush a folder (some network and FUSE ones
    // say EINVAL) keeps its names by other means.
    if (::fsync(folder.get()) != 0 && errno != EINVAL)
        return failed(error);
    record(Step::SyncFolder, path);
    return true;
}

bool rename(const std::string& from, const std::string& to, bool replace, std::string& error)
{
    if (!allowed(Step::Rename, to, error))
        return false;
    // RENAME_NOREPLACE makes the check for an existing name and the rename one step in the kernel;
    // a separate check beforehand would leave a gap in which another process could create `to`.
    if (replace ? std::rename(from.c_str(), to.c_str()) == 0
                : ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        record(Step::Rename, to, from);
    } else {
        // File systems without that flag: a link, too, refuses an existing name.
        if (replace || errno != EINVAL)
            return failed(error);
        if (::link(from.c_str(), to.c_str()) != 0)
            return failed(error);
        record(Step::Link, to, from);
        if (::unlink(from.c_str()) != 0)
            return failed(error);
        record(Step::Remove, from);
    }
    // The folder that gained the name is flushed before the one that lost it, so the removal isn't
    // forced to disk ahead of the new name. Within one folder a single flush covers both.
    const std::string folder = folderOf(to);
    if (!syncFolder(folder, error))
        return false;
    return folderOf(from) == folder || syncFolder(folderOf(from), error);
}

bool link(const std::string& from, const std::string& to, std::string& error)
{
    if (!allowed(Step::Link, to, error))
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return failed(error);
    record(Step::Link, to, from);
    return syncFolder(folderOf(to), error);
}

bool sameFile(const std::string& first, const std::string& second)
{
    struct stat one;
    struct stat other;
    // An inode number is unique only within its device, so both must match. A path that can't be
    // examined gives false.
    return ::stat(first.c_str(), &one) == 0 && ::stat(second.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool remove(const std::string& path, std::string& error)
{
    if (!exists(path))
        return true;
    if (!allowed(Step::Remove, path, error))
        return false;
    // Something else may remove the path after the check above; ENOENT then still counts as
    // success.
    if (std::remove(path.c_str()) != 0)
        return errno == ENOENT || failed(error);
    record(Step::Remove, path);
    return syncFolder(folderOf(path), error);
}

bool makeFolder(const std::string& path, std::string& error)
{
    if (!allowed(Step::MakeFolder, path, error))
        return false;
    if (::mkdir(path.c_str(), 0777) != 0)
        return failed(error);
    record(Step::MakeFolder, path);
    return syncFolder(folderOf(path), error);
}

bool writeNew(const std::string& path, std::string_view bytes, std::string& error)
{
    if (!allowed(Step::Write, path, error))
        return false;
    // O_EXCL refuses an existing name, even a dangling link. From here on the file is one this
    // call created, which is why the later failures may discard it while a failed open must not.
    Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!file.isOpen())
        return failed(error);
    if (!writeAll(file.get(), bytes.data(), bytes.size()) || !file.close()) {
        // The cause is stored before discard(), whose unlink() could change errno.
        failed(error);
        discard(path);
        return false;
    }
    record(Step::Write, path);
    if (syncFile(path, error))
        return true;
    discard(path);
    return false;
}

bool replaceFile(const std::string& path, std::string_view bytes, std::string& error)
{
    const std::string folder = folderOf(path);
    // Without a slash, find_last_of() gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name. "/data/a.csv" is written as "/data/.a.csv.0.part", in the same folder, because a
    // rename can't cross file systems.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    // A name no reader looks for; one left by a killed write is ours to drop.
    const std::string part = (folder == "." ? "" : folder + "/") + "." + name + ".0.part";
    // A leftover has to go first, since writeNew() refuses a name that exists.
    if (exists(part)) {
        if (::unlink(part.c_str()) != 0)
            return failed(error);
        record(Step::Remove, part);
    }
    if (!writeNew(part, bytes, error))
        return false;
    if (rename(part, path, true, error))
        return true;
    // When rename() failed only at its folder flush, the part file has already moved; discard()
    // then finds nothing and records nothing.
    discard(part);
    return false;
}

bool copyFile(const std::string& source, const std::string& target, std::string& error)
{
    if (!allowed(Step::Copy, target, error))
        return false;
    Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (!in.isOpen() || ::fstat(in.get(), &status) != 0)
        return failed(error);
    // Keeps the permission bits together with the set-user-ID, set-group-ID and sticky bits, and
    // drops the file type.
    const mode_t mode = status.st_mode & 07777;
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (!out.isOpen())
        return failed(error);
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Zero bytes mean the end of the source, a negative count a read error.
            ok = got == 0;
            break;
        }
        if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    // The mode given to open() passes through the umask; the copy gets the
    // original's own.
    ok = ok && ::fchmod(out.get(), mode) == 0 && out.close();
    // The chain above stops at its first failure, so errno still belongs to that step. If close()
    // wasn't reached, the destructor closes `out`.
    if (!ok) {
        failed(error);
        discard(target);
        return false;
    }
    record(Step::Copy, target, source);
    if (syncFile(target, error))
        return true;
    discard(target);
    return false;
}

} // namespace durable
