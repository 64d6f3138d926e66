#pragma once
// Output files that replace what a path names only when that is a regular file (or
// nothing), written under a temporary name beside the target and renamed into place.
// Paths are bytes, as given: no text conversion between the caller and the system.
#include <cstddef>
#include <shared_mutex>
#include <string>
#include <vector>

namespace qmo {

// The system's text for an errno value: the code table's ("Disk full", "File access
// denied", ...), else the C library's.
std::string ErrnoText(int err);

// What a path names when it is not a regular file ("a directory", "a named pipe",
// "a device", "a socket"); empty for a regular file or a path that names nothing.
// Symbolic links are followed.
std::string NonRegularKind(const std::string& nativePath);

// Raises Exception "Cannot read PATH: not a regular file (a named pipe)" and the like
// for an input that exists and is not a regular file; nothing for the rest, which the
// reader's own open judges.
void RequireRegularInput(const std::string& path);

// The file a write to `path` replaces: the case of existing components resolved as the
// readers resolve them, a symbolic link followed to its target (the link stays a
// link). Raises Exception "Cannot write PATH: ..." for anything but a regular file or
// a new name in an existing directory.
std::string OutputTarget(const std::string& path);

// Files that appear together or not at all: each is written whole under a temporary
// name, and Commit renames them all into place. Destroyed uncommitted, or when a
// write fails, the temporary files go. SIGINT and SIGTERM remove them too, and the
// first staging into a directory removes the ones dead processes left there.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Raises Exception "Cannot write PATH: reason" ("Disk full", ...), and then the
    // files staged before it go too. A second file for the same target replaces the first.
    void Add(const std::string& path, const void* data, size_t size);
    void Commit();

private:
    struct Staged {
        std::string path, target, temp;
        size_t slot;
    };
    void Stage(const std::string& path, const void* data, size_t size);
    void Discard();
    std::vector<Staged> files_;
};

// One file replaced: StagedFiles with one file.
void ReplaceFile(const std::string& path, const void* data, size_t size);

// A private directory beside `dir`'s files for a library that writes files under its
// own names, removed with its files (and by SIGINT and SIGTERM). While it lives a
// signal's removal waits (up to 2 s), so nothing is written there after it: stage
// nothing while one lives.
class StagingDir {
public:
    explicit StagingDir(const std::string& dir);  // raises "Cannot write DIR: reason"
    ~StagingDir();
    StagingDir(const StagingDir&) = delete;
    StagingDir& operator=(const StagingDir&) = delete;
    // The path of a file the library will write there, registered for removal.
    std::string File(const std::string& name);
    const std::string& Path() const { return path_; }

private:
    std::shared_lock<std::shared_timed_mutex> hold_;
    std::string path_;
    std::vector<std::string> files_;
    std::vector<size_t> slots_;
};

// From now on SIGINT and SIGTERM (unless ignored) remove the staged files and
// directories, then end the process as the signal would: they are blocked in this
// thread and the threads it starts later, and taken by a thread of their own. Call it
// before starting threads. Idempotent.
void RemoveStagedFilesOnSignals();
// Removes every staged file and directory now (async-signal-safe): for a watchdog
// that ends the process.
void RemoveStagedFilesNow();

// The name prefix of staged files, followed by the process id and a "-".
constexpr const char* kStagedPrefix = ".qmotool-";

}  // namespace qmo
