/*
 * Carries out the file calls with POSIX system calls, the handle being the descriptor widened to
 * an integer. Failures are reported through the return value, with the reason left in errno. Reads
 * and writes loop, because one system call may move fewer bytes than asked. A new file is made
 * under a unique name by CreateUniqueFile and can then get ordinary permissions from
 * SetNewFileMode.
 */
#include "platform/FileSystem.h"
#include "platform/FsPath.h"

#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <limits>
#include <memory>

namespace qmo {
namespace {

int Fd(FileHandle h) { return static_cast<int>(h); }

// The link case can only come from lstat; stat and fstat report what a link leads to.
FileKind KindOfMode(mode_t m) {
    if (S_ISREG(m)) return FileKind::Regular;
    if (S_ISDIR(m)) return FileKind::Directory;
    if (S_ISFIFO(m)) return FileKind::Pipe;
    if (S_ISCHR(m) || S_ISBLK(m)) return FileKind::Device;
    if (S_ISSOCK(m)) return FileKind::Socket;
    if (S_ISLNK(m)) return FileKind::Link;
    return FileKind::Other;
}

// Returns a reference to the static pointer, so that the setter below can assign through it and
// LockFileExclusive sees the change.
int (*&LockFunction())(int, int) {
    static int (*lock)(int, int) = ::flock;
    return lock;
}

}  // namespace

void SetLockFunctionForTesting(int (*lock)(int fd, int operation)) { LockFunction() = lock ? lock : ::flock; }

FileHandle OpenFile(const std::string& native, FileAccess access) {
    // Both as-is modes return before the non-blocking open and the check of the file's kind, so a
    // pipe may hold them up here. A failed open gives -1, which is kNoFile.
    if (access == FileAccess::ReadAsIs) return ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (access == FileAccess::ReadWriteAsIs) return ::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    int flags = O_RDONLY;
    switch (access) {
    case FileAccess::Write: flags = O_WRONLY | O_CREAT; break;
    case FileAccess::WriteAppend: flags = O_WRONLY | O_CREAT | O_APPEND; break;
    case FileAccess::WriteTruncate: flags = O_WRONLY | O_CREAT | O_TRUNC; break;
    default: break;
    }
    // Without O_NONBLOCK, opening a pipe would wait for its other end before fstat could tell what
    // it is. The mode 0666 is reduced by the process's umask.
    const int fd = ::open(native.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) return kNoFile;
    // A file read must be a regular one: a pipe or a device would never end.
    struct stat st {};
    const bool reading = access == FileAccess::Read;
    // Directories are refused for every access that gets here, pipes and devices only for reading;
    // writing to a device such as /dev/null stays possible.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || (reading && !S_ISREG(st.st_mode))) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? errno : EACCES;
        ::close(fd);
        // Set after close, which may change errno itself.
        errno = err;
        return kNoFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool ReadFileAt(FileHandle h, uint64_t at, void* dest, size_t n, size_t& got) {
    got = 0;
    while (got < n) {
        // pread leaves the file position alone. After a short read the rest is asked for further
        // on: for 100 bytes at 50, if 60 arrive, the next call wants 40 at 110.
        const ssize_t r = ::pread(Fd(h), static_cast<char*>(dest) + got, n - got, static_cast<off_t>(at + got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // The end of the file is not an error: the result is true with got below n, so callers
        // must look at got.
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool ReadToEnd(FileHandle h, std::string& out) {
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(Fd(h), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        // Appends to what out already holds; after a failure the bytes read so far remain there.
        out.append(buf, static_cast<size_t>(n));
    }
}

bool WriteFileAll(FileHandle h, const void* src, size_t n) {
    const char* p = static_cast<const char*>(src);
    while (n > 0) {
        const ssize_t w = ::write(Fd(h), p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool WriteFileAllAt(FileHandle h, uint64_t at, const void* src, size_t n) {
    const char* p = static_cast<const char*>(src);
    while (n > 0) {
        // On Linux a descriptor opened with O_APPEND ignores the offset and writes at the end, so
        // a file opened with WriteAppend does not suit this call.
        const ssize_t w = ::pwrite(Fd(h), p, n, static_cast<off_t>(at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
        at += static_cast<uint64_t>(w);
    }
    return true;
}

bool SeekFile(FileHandle h, uint64_t position) { return ::lseek(Fd(h), static_cast<off_t>(position), SEEK_SET) >= 0; }

bool FileSizeOf(FileHandle h, uint64_t& size) {
    struct stat st {};
    if (h == kNoFile) {
        errno = EBADF;
        return false;
    }
    if (::fstat(Fd(h), &st) != 0) return false;
    size = static_cast<uint64_t>(st.st_size);
    return true;
}

bool TruncateFile(FileHandle h, uint64_t size) { return ::ftruncate(Fd(h), static_cast<off_t>(size)) == 0; }

// fdatasync gives EINVAL for a descriptor that cannot be synchronised, such as a pipe; that counts
// as success because there is nothing to bring to disk.
bool SyncFile(FileHandle h) { return ::fdatasync(Fd(h)) == 0 || errno == EINVAL; }

bool CloseFile(FileHandle h) { return ::close(Fd(h)) == 0; }

std::filesystem::path FsPath(const std::string& path) { return std::filesystem::path(path); }

std::string PathString(const std::filesystem::path& path) { return path.string(); }

std::string PreferredPathString(const std::filesystem::path& path) { return path.string(); }

int DescriptorOf(FileHandle h) { return Fd(h); }

bool CloseDescriptor(int fd) { return ::close(fd) == 0; }

// LOCK_NB makes a lock held elsewhere fail at once instead of waiting. flock is advisory: it keeps
// out only those who also ask for the lock.
bool LockFileExclusive(FileHandle h) { return LockFunction()(Fd(h), LOCK_EX | LOCK_NB) == 0 || errno == ENOLCK; }

uint64_t MaxFileOffset() { return static_cast<uint64_t>(std::numeric_limits<off_t>::max()); }

FileKind KindOf(const std::string& native, bool followLinks) {
    struct stat st {};
    // For a link whose target is gone, stat fails and the result is None, while lstat still
    // reports Link.
    const int r = followLinks ? ::stat(native.c_str(), &st) : ::lstat(native.c_str(), &st);
    return r == 0 ? KindOfMode(st.st_mode) : FileKind::None;
}

FileKind KindOf(FileHandle h) {
    struct stat st {};
    return ::fstat(Fd(h), &st) == 0 ? KindOfMode(st.st_mode) : FileKind::None;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    // Inode numbers are unique only within one device, so both are compared. If either path names
    // nothing the answer is false, even for equal strings.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool ResolvedPath(const std::string& native, std::string& resolved) {
    char buf[PATH_MAX];
    if (!::realpath(native.c_str(), buf)) return false;
    resolved = buf;
    return true;
}

bool DirectoryWritable(const std::string& native) { return ::access(native.c_str(), W_OK) == 0; }

bool MakeDirectory(const std::string& native) { return ::mkdir(native.c_str(), 0777) == 0 || errno == EEXIST; }

bool RemoveFile(const std::string& native) { return ::unlink(native.c_str()) == 0; }

bool RemoveDirectory(const std::string& native) { return ::rmdir(native.c_str()) == 0; }

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool ListDirectory(const std::string& native, std::vector<std::string>& names) {
    // The deleter closes the directory on every way out, an exception from push_back included.
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(native.c_str()), ::closedir);
    if (!d) return false;
    while (const dirent* e = ::readdir(d.get())) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    return true;
}

std::string CurrentDirectoryPath() {
    char buf[4096];
    return ::getcwd(buf, sizeof buf) ? buf : ".";
}

std::string ExecutablePath() {
    char buf[4096];
    // readlink does not end the text with a null character, so the string is built from the
    // returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

bool SystemHasDrives() { return false; }

FileHandle CreateUniqueFile(const std::string& prefix, std::string& path) {
    // mkostemp overwrites the six X's in place, which is why it gets a writable copy of the name.
    // The file starts readable and writable by its owner only.
    std::string name = prefix + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) path = name;
    return fd < 0 ? kNoFile : fd;
}

bool SetNewFileMode(FileHandle h, const std::string& modeOf) {
    // The umask can only be read by setting another, so it is replaced for a moment and put back,
    // once per process. A mask of 022 gives 0666 & ~022 = 0644.
    static const mode_t fresh = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    struct stat st {};
    // The mask drops the file type bits that st_mode also carries: 0100644 becomes 0644.
    const mode_t mode = ::stat(modeOf.c_str(), &st) == 0 ? (st.st_mode & 07777) : fresh;
    return ::fchmod(Fd(h), mode) == 0;
}

bool CreateUniqueDirectory(const std::string& prefix, std::string& path) {
    std::string name = prefix + "XXXXXX";
    // mkdtemp fills in the X's and creates the directory in one step, with access for its owner
    // only.
    if (!::mkdtemp(name.data())) return false;
    path = name;
    return true;
}

}  // namespace qmo
