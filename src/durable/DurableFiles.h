#pragma once

#include <functional>
#include <string>
#include <string_view>

// File steps that are on disk when they return. A file is flushed before it
// is renamed into place, and every rename, link or removal flushes the folder
// it changed: without that, a power cut can bring back a file that was
// removed, or lose one that was renamed, however long ago the call returned.
// Paths are the file system's own bytes. On failure `error` holds the
// system's words for the cause.
namespace durable {

enum class Step
{
    Copy,       // a file copied to a new file (the path is the copy)
    Write,      // a new file written
    Rename,     // the path is the new name
    Link,       // a second name for a file; the path is that name
    Remove,     // a file or an empty folder removed
    MakeFolder, // a new folder
    SyncFile,   // a file flushed
    SyncFolder, // a folder flushed
};

bool syncFile(const std::string& path, std::string& error);
bool syncFolder(const std::string& path, std::string& error);

// The folder a path lies in: "." for a bare name.
std::string folderOf(const std::string& path);

// Renames `from` to `to` and flushes the folders of both. With `replace`
// false an existing `to` is never replaced: the rename fails with "File
// exists".
bool rename(const std::string& from, const std::string& to, bool replace, std::string& error);

// Gives the file `from` the second name `to`, which must not exist yet, and
// flushes the folder of `to`. Both names then lead to the same file, so that
// a rename over `from` afterwards replaces it without a moment when the name
// leads nowhere.
bool link(const std::string& from, const std::string& to, std::string& error);

// Whether both paths lead to one file (two names of it).
bool sameFile(const std::string& first, const std::string& second);

// Removes a file (or an empty folder) and flushes its folder; a path that is
// not there is no failure.
bool remove(const std::string& path, std::string& error);

// Makes a new folder and flushes the folder it is in.
bool makeFolder(const std::string& path, std::string& error);

// Writes `bytes` to the new file `path`, flushed. The folder is not flushed:
// callers rename the file into place, or flush the folder, afterwards.
bool writeNew(const std::string& path, std::string_view bytes, std::string& error);

// Writes `bytes` to `path`, replacing what was there, in one step: written
// whole and flushed under a name of its own first, then renamed into place.
bool replaceFile(const std::string& path, std::string_view bytes, std::string& error);

// Copies the file `source` to the new file `target` with its permissions (a
// program copy stays executable), flushed; a partial copy is removed. The
// folder is not flushed.
bool copyFile(const std::string& source, const std::string& target, std::string& error);

// For tests: called before every step with the path it acts on; a non-zero
// errno value makes the step fail with that error, as if the system had
// refused it. Empty: every step runs.
using StepHook = std::function<int(Step step, const std::string& path)>;
void setStepHook(StepHook hook);

// For a step done by other code (SQLite's copy of a database): asks the test
// hook whether it may run. False, with the cause, when the hook fails it.
bool allowed(Step step, const std::string& path, std::string& error);

// For tests: told of every step once it is done, in the order they were
// done, so that a test can rebuild what a crash after any of them leaves.
// `from` is the source of a copy, rename or link, empty for other steps.
class Recorder
{
public:
    virtual ~Recorder() = default;
    virtual void done(Step step, const std::string& path, const std::string& from) = 0;
};

// None (the default): nothing is recorded.
void setRecorder(Recorder* recorder);

// For a step done by other code (SQLite's copy of a database), once it is done.
void recordDone(Step step, const std::string& path, const std::string& from = {});

} // namespace durable
