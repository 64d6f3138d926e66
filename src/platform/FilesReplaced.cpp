#include "platform/FilesReplaced.h"

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/SystemError.h"
#include "platform/FsPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>

namespace qmo {
namespace {

// Paths to remove on a signal. Slots hold strdup'ed copies; the handler only reads.
constexpr size_t kSlots = 4096;
std::atomic<char*> gSlots[kSlots];

size_t Register(const std::string& path) {
    char* copy = static_cast<char*>(std::malloc(path.size() + 1));
    if (!copy) return kSlots;
    std::memcpy(copy, path.c_str(), path.size() + 1);
    for (size_t i = 0; i < kSlots; ++i) {
        char* expected = nullptr;
        if (gSlots[i].compare_exchange_strong(expected, copy)) return i;
    }
    std::free(copy);  // more staged at once than slots: still removed on every ordinary path
    return kSlots;
}

void Unregister(size_t slot) {
    if (slot < kSlots) std::free(gSlots[slot].exchange(nullptr));
}

std::string DirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string OwnPrefix() { return std::string(kStagedPrefix) + std::to_string(ProcessId()) + "-"; }

// Staged names of processes that are gone: what SIGKILL or a crash left behind.
void RemoveStaleEntries(const std::string& dir) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        const std::lock_guard lock(mutex);
        if (!done.insert(dir).second) return;
    }
    std::vector<std::string> names;
    if (!ListDirectory(dir, names)) return;
    const size_t prefix = std::strlen(kStagedPrefix);
    std::vector<std::string> stale;
    for (const std::string& name : names) {
        if (name.compare(0, prefix, kStagedPrefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix, &end, 10);
        if (end == name.c_str() + prefix || *end != '-' || pid <= 0 || pid == ProcessId()) continue;
        if (!ProcessGone(pid)) continue;
        stale.push_back(dir + "/" + name);
    }
    for (const std::string& p : stale) {
        std::error_code ec;
        std::filesystem::remove_all(FsPath(p), ec);
    }
}

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
    throw Exception("Cannot write " + path + ": " + reason);
}

// Creating a staged file and registering it happen under a shared hold; the sweep
// takes the exclusive one, so no file can appear unregistered after it.
std::shared_timed_mutex gCreating;
// Set by the sweep before it waits: the lock prefers readers, so workers that kept
// taking it could outlast the wait; none may start once the process is ending.
std::atomic<bool> gEnding {false};

void RefuseWhileEnding(const std::string& path) {
    if (gEnding.load()) CannotWrite(path, "the program is ending");
}

void Sweep() {
    // Files first, then the directories they were in.
    for (size_t i = 0; i < kSlots; ++i)
        if (const char* p = gSlots[i].load()) RemoveFile(p);
    for (size_t i = 0; i < kSlots; ++i)
        if (const char* p = gSlots[i].load()) RemoveDirectory(p);
}

// Waits a while for creations under way; a writer stuck in the file system does not
// keep the process from ending.
void SweepHeld() {
    gEnding.store(true);
    const bool held = gCreating.try_lock_for(std::chrono::seconds(2));
    Sweep();
    (void)held;  // kept: the process ends with it held, so nothing is created after
}

}  // namespace

std::string ErrnoText(int err) {
    const int code = EInOutError::CodeFromErrno(err);
    if (code != 0) return EInOutError::MessageFor(code);
    return SystemErrorText(err);
}

std::string NonRegularKind(const std::string& nativePath) {
    switch (KindOf(nativePath)) {
    case FileKind::None:
    case FileKind::Regular: return {};
    case FileKind::Directory: return "a directory";
    case FileKind::Pipe: return "a named pipe";
    case FileKind::Device: return "a device";
    case FileKind::Socket: return "a socket";
    default: return "not a file";
    }
}

void RequireRegularInput(const std::string& path) {
    std::string native;
    try {
        native = NativePath(path);
    } catch (const EInOutError&) {
        return;
    }
    const std::string kind = NonRegularKind(native);
    if (!kind.empty()) throw Exception("Cannot read " + path + ": not a regular file (" + kind + ")");
}

std::string OutputTarget(const std::string& path) {
    std::string native;
    try {
        native = NativePath(path);
    } catch (const EInOutError& e) {
        CannotWrite(path, e.Message());
    }
    const FileKind kind = KindOf(native, false);
    if (kind == FileKind::None) {
        const int err = LastSystemError();
        if (err == SystemErrorNumber(SystemErrorKind::NotFound)) return native;
        CannotWrite(path, ErrnoText(err));
    }
    if (kind == FileKind::Link) {
        std::string resolved;
        if (!ResolvedPath(native, resolved)) CannotWrite(path, "a symbolic link to nothing");
        native = resolved;
    }
    const std::string other = NonRegularKind(native);
    if (!other.empty()) CannotWrite(path, "not a regular file (" + other + ")");
    return native;
}

StagedFiles::~StagedFiles() { Discard(); }

void StagedFiles::Discard() {
    for (const Staged& s : files_) {
        RemoveFile(s.temp);
        Unregister(s.slot);
    }
    files_.clear();
}

void StagedFiles::Add(const std::string& path, const void* data, size_t size) {
    try {
        Stage(path, data, size);
    } catch (...) {
        Discard();  // one file that cannot be written: none of them appear
        throw;
    }
}

void StagedFiles::Stage(const std::string& path, const void* data, size_t size) {
    const std::string target = OutputTarget(path);
    for (auto it = files_.begin(); it != files_.end(); ++it) {
        if (it->target != target) continue;
        RemoveFile(it->temp);
        Unregister(it->slot);
        files_.erase(it);
        break;
    }
    const std::string dir = DirOf(target);
    RemoveStaleEntries(dir);
    std::string temp;
    FileHandle fd = kNoFile;
    size_t slot = kSlots;
    {
        RefuseWhileEnding(path);
        const std::shared_lock hold(gCreating);
        RefuseWhileEnding(path);
        fd = CreateUniqueFile(dir + "/" + OwnPrefix(), temp);
        if (fd == kNoFile) CannotWrite(path, ErrnoText(LastSystemError()));
        slot = Register(temp);
    }
    auto fail = [&] {
        const int err = LastSystemError();
        CloseFile(fd);
        RemoveFile(temp);
        Unregister(slot);
        CannotWrite(path, ErrnoText(err));
    };
    if (!SetNewFileMode(fd, target)) fail();
    if (!WriteFileAll(fd, data, size)) fail();
    // On disk before the rename, so that a crash leaves the old file or the new one.
    if (!SyncFile(fd)) fail();
    if (!CloseFile(fd)) {
        const int err = LastSystemError();
        RemoveFile(temp);
        Unregister(slot);
        CannotWrite(path, ErrnoText(err));
    }
    files_.push_back({path, target, temp, slot});
}

void StagedFiles::Commit() {
    while (!files_.empty()) {
        const Staged s = files_.front();
        if (!RenameFile(s.temp, s.target)) {
            const int err = LastSystemError();
            Discard();
            CannotWrite(s.path, ErrnoText(err));
        }
        Unregister(s.slot);
        files_.erase(files_.begin());
    }
}

void ReplaceFile(const std::string& path, const void* data, size_t size) {
    StagedFiles files;
    files.Add(path, data, size);
    files.Commit();
}

StagingDir::StagingDir(const std::string& dir) {
    const std::string target = OutputTarget(dir + "/x");
    const std::string parent = DirOf(target);
    RemoveStaleEntries(parent);
    RefuseWhileEnding(dir);
    hold_ = std::shared_lock(gCreating);  // the library's files appear while it is held
    RefuseWhileEnding(dir);
    if (!CreateUniqueDirectory(parent + "/" + OwnPrefix(), path_)) CannotWrite(dir, ErrnoText(LastSystemError()));
    slots_.push_back(Register(path_));
}

std::string StagingDir::File(const std::string& name) {
    const std::string p = path_ + "/" + name;
    files_.push_back(p);
    slots_.push_back(Register(p));
    return p;
}

StagingDir::~StagingDir() {
    for (const std::string& f : files_) RemoveFile(f);
    RemoveDirectory(path_);
    for (size_t slot : slots_) Unregister(slot);
}

void RemoveStagedFilesNow() { SweepHeld(); }

void RemoveStagedFilesOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] { TakeTerminationSignals(SweepHeld); });
}

}  // namespace qmo
