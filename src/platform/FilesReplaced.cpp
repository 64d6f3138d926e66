#include "platform/FilesReplaced.h"

#include "platform/Exceptions.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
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
    char* copy = ::strdup(path.c_str());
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

std::string OwnPrefix() { return std::string(kStagedPrefix) + std::to_string(::getpid()) + "-"; }

// Staged names of processes that are gone: what SIGKILL or a crash left behind.
void RemoveStaleEntries(const std::string& dir) {
    static std::mutex mutex;
    static std::set<std::string> done;
    {
        const std::lock_guard lock(mutex);
        if (!done.insert(dir).second) return;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) return;
    const size_t prefix = std::strlen(kStagedPrefix);
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix, kStagedPrefix) != 0) continue;
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix, &end, 10);
        if (end == name.c_str() + prefix || *end != '-' || pid <= 0 || pid == ::getpid()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        stale.push_back(dir + "/" + name);
    }
    for (const std::string& p : stale) {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
    }
}

[[noreturn]] void CannotWrite(const std::string& path, const std::string& reason) {
    throw Exception("Cannot write " + path + ": " + reason);
}

mode_t NewFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Creating a staged file and registering it happen under a shared hold; the sweep
// takes the exclusive one, so no file can appear unregistered after it.
std::shared_timed_mutex gCreating;

void Sweep() {
    // Files first, then the directories they were in.
    for (size_t i = 0; i < kSlots; ++i)
        if (const char* p = gSlots[i].load()) ::unlink(p);
    for (size_t i = 0; i < kSlots; ++i)
        if (const char* p = gSlots[i].load()) ::rmdir(p);
}

// Waits a while for creations under way; a writer stuck in the file system does not
// keep the process from ending.
void SweepHeld() {
    const bool held = gCreating.try_lock_for(std::chrono::seconds(2));
    Sweep();
    (void)held;  // kept: the process ends with it held, so nothing is created after
}

}  // namespace

std::string ErrnoText(int err) {
    const int code = EInOutError::CodeFromErrno(err);
    if (code != 0) return EInOutError::MessageFor(code);
    return std::strerror(err);
}

std::string NonRegularKind(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a file";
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
    struct stat st {};
    if (::lstat(native.c_str(), &st) != 0) {
        if (errno == ENOENT) return native;
        CannotWrite(path, ErrnoText(errno));
    }
    if (S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (!::realpath(native.c_str(), resolved)) CannotWrite(path, "a symbolic link to nothing");
        native = resolved;
    }
    const std::string kind = NonRegularKind(native);
    if (!kind.empty()) CannotWrite(path, "not a regular file (" + kind + ")");
    return native;
}

StagedFiles::~StagedFiles() { Discard(); }

void StagedFiles::Discard() {
    for (const Staged& s : files_) {
        ::unlink(s.temp.c_str());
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
        ::unlink(it->temp.c_str());
        Unregister(it->slot);
        files_.erase(it);
        break;
    }
    const std::string dir = DirOf(target);
    RemoveStaleEntries(dir);
    std::string temp = dir + "/" + OwnPrefix() + "XXXXXX";
    int fd = -1;
    size_t slot = kSlots;
    {
        const std::shared_lock hold(gCreating);
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) CannotWrite(path, ErrnoText(errno));
        slot = Register(temp);
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        Unregister(slot);
        CannotWrite(path, ErrnoText(err));
    };
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    if (::fchmod(fd, mode) != 0) fail(errno);
    const char* p = static_cast<const char*>(data);
    size_t left = size;
    while (left > 0) {
        const ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        p += w;
        left -= static_cast<size_t>(w);
    }
    // On disk before the rename, so that a crash leaves the old file or the new one.
    if (::fdatasync(fd) != 0 && errno != EINVAL) fail(errno);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        Unregister(slot);
        CannotWrite(path, ErrnoText(err));
    }
    files_.push_back({path, target, temp, slot});
}

void StagedFiles::Commit() {
    while (!files_.empty()) {
        const Staged s = files_.front();
        if (::rename(s.temp.c_str(), s.target.c_str()) != 0) {
            const int err = errno;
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
    std::string temp = parent + "/" + OwnPrefix() + "XXXXXX";
    hold_ = std::shared_lock(gCreating);  // the library's files appear while it is held
    if (!::mkdtemp(temp.data())) CannotWrite(dir, ErrnoText(errno));
    path_ = temp;
    slots_.push_back(Register(path_));
}

std::string StagingDir::File(const std::string& name) {
    const std::string p = path_ + "/" + name;
    files_.push_back(p);
    slots_.push_back(Register(p));
    return p;
}

StagingDir::~StagingDir() {
    for (const std::string& f : files_) ::unlink(f.c_str());
    ::rmdir(path_.c_str());
    for (size_t slot : slots_) Unregister(slot);
}

void RemoveStagedFilesNow() { SweepHeld(); }

void RemoveStagedFilesOnSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The signals are taken by a thread of their own (sigwait), where the sweep may
        // wait for the creations under way; threads started later inherit the mask.
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : {SIGINT, SIGTERM}) {
            struct sigaction old {};
            ::sigaction(sig, nullptr, &old);
            if (old.sa_handler != SIG_IGN) sigaddset(&set, sig);  // ignored stays ignored
        }
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            int sig = 0;
            while (::sigwait(&set, &sig) != 0) {
            }
            SweepHeld();
            ::signal(sig, SIG_DFL);
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, sig);
            ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
            ::raise(sig);  // ends the process as the signal would have
            ::_exit(128 + sig);
        }).detach();
    });
}

}  // namespace qmo
